; Zorbel demo: the game. Fly the ship through the cave with the joypad,
; pick up gems (100 points), dodge meteors (a hit costs a ship) and score
; a point for every tile flown. The best score is kept in battery RAM.

SHIP_W = 14                 ; hit box of the ship, a little inside its 16 x 8
SHIP_H = 7

.segment "RODATA"
; Hit boxes of the object kinds, a little inside their pictures.
ObjectWidth:  .byte 0, 7, 14
ObjectHeight: .byte 0, 7, 14

.segment "CODE"

; 8 fresh pseudo-random bits in A (16-bit LFSR, taps $0039). Keeps X.
.proc Random
    ldy #8
    lda rng
loop:
    asl a
    rol rng + 1
    bcc no_tap
    eor #$39
no_tap:
    dey
    bne loop
    sta rng
    rts
.endproc

; Resets the battery RAM unless it holds our signature, six digits and a
; matching check byte: a fresh SaveRam is all zeros and fails at once.
.proc InitSave
    lda SAVE_SIG
    cmp #SIGNATURE
    bne reset
    lda #CHECK_SEED
    ldx #SCORE_DIGITS - 1
sum:
    ldy SAVE_HI, x
    cpy #10
    bcs reset
    clc
    adc SAVE_HI, x
    dex
    bpl sum
    cmp SAVE_CHECK
    beq done
reset:
    lda #0
    ldx #SCORE_DIGITS - 1
clear:
    sta SAVE_HI, x
    dex
    bpl clear
    jmp SealSave
done:
    rts
.endproc

; Writes the signature and the check byte for the current high score.
.proc SealSave
    lda #SIGNATURE
    sta SAVE_SIG
    lda #CHECK_SEED
    ldx #SCORE_DIGITS - 1
sum:
    clc
    adc SAVE_HI, x
    dex
    bpl sum
    sta SAVE_CHECK
    rts
.endproc

; Adds 1 to score digit X (5 = ones, 3 = hundreds), carrying upwards;
; the score stops at 999999. Then updates the high score.
.proc AddScore
loop:
    inc score, x
    lda score, x
    cmp #10
    bcc done
    lda #0
    sta score, x
    dex
    bpl loop
    lda #9
    ldx #SCORE_DIGITS - 1
top:
    sta score, x
    dex
    bpl top
done:
    ; fall through
.endproc

; Copies the score into battery RAM when it beats the high score, so the
; record is kept whenever the cartridge is put away, even mid-game.
.proc CheckHighScore
    ldx #0
compare:
    lda score, x
    cmp SAVE_HI, x
    bcc done                ; lower
    bne higher
    inx
    cpx #SCORE_DIGITS
    bne compare
    rts                     ; equal
higher:
    ldx #SCORE_DIGITS - 1
copy:
    lda score, x
    sta SAVE_HI, x
    dex
    bpl copy
    jmp SealSave
done:
    rts
.endproc

; Once a frame, after the joypad has been read.
.proc UpdateGame
    inc frame
    jsr Random              ; the player's timing stirs the sequence
    lda state
    cmp #STATE_PLAY
    beq play
    cmp #STATE_OVER
    beq over

    jsr ScrollPlayfield     ; title: the cave drifts by until Start
    jsr Spawn
    jsr MoveObjects
    lda pad_new
    and #BTN_START
    beq done
    jmp StartGame

over:
    jsr ScrollPlayfield
    jsr MoveObjects
    dec state_timer
    bne done
    lda #STATE_TITLE
    sta state
    lda #START_LIVES        ; the title shows a full set of ships again
    sta lives
done:
    rts

play:
    jsr MovePlayer
    jsr ScrollPlayfield
    jsr Spawn
    jsr MoveObjects
    lda grace
    beq done
    dec grace
    rts
.endproc

.proc StartGame
    lda #STATE_PLAY
    sta state
    lda #START_LIVES
    sta lives
    lda #0
    ldx #SCORE_DIGITS - 1
clear_score:
    sta score, x
    dex
    bpl clear_score
    ldx #NUM_OBJECTS - 1
clear_objects:
    sta obj_kind, x
    dex
    bpl clear_objects
    lda #32
    sta player_x
    lda #120
    sta player_y
    lda #HIT_GRACE
    sta grace
    lda #PLAY_RATE
    sta scroll_rate
    lda #60
    sta spawn_timer
    ldx #SLOT_EFFECT
    lda #<SfxStart
    ldy #>SfxStart
    jmp StartEffect
.endproc

.proc MovePlayer
    lda pad
    and #BTN_UP
    beq not_up
    lda player_y
    sec
    sbc #PLAYER_SPEED
    cmp #PLAYER_MIN_Y
    bcs :+
    lda #PLAYER_MIN_Y
:   sta player_y
not_up:
    lda pad
    and #BTN_DOWN
    beq not_down
    lda player_y
    clc
    adc #PLAYER_SPEED
    cmp #PLAYER_MAX_Y + 1
    bcc :+
    lda #PLAYER_MAX_Y
:   sta player_y
not_down:
    lda pad
    and #BTN_LEFT
    beq not_left
    lda player_x
    sec
    sbc #PLAYER_SPEED
    cmp #PLAYER_MIN_X
    bcs :+
    lda #PLAYER_MIN_X
:   sta player_x
not_left:
    lda pad
    and #BTN_RIGHT
    beq not_right
    lda player_x
    clc
    adc #PLAYER_SPEED
    cmp #PLAYER_MAX_X + 1
    bcc :+
    lda #PLAYER_MAX_X
:   sta player_x
not_right:
    rts
.endproc

; Every scroll_rate frames the playfield moves one tile left. The column
; leaving on the left is rebuilt now and comes back on the right.
.proc ScrollPlayfield
    dec scroll_timer
    bne done
    lda scroll_rate
    sta scroll_timer
    lda scroll_x
    lsr a
    lsr a
    lsr a
    jsr GenerateColumn
    lda scroll_x
    clc
    adc #8
    sta scroll_x
    lda state
    cmp #STATE_PLAY
    bne done
    ldx #SCORE_DIGITS - 1
    jmp AddScore
done:
    rts
.endproc

; Now and then sends a gem or a meteor in from the right.
.proc Spawn
    dec spawn_timer
    bne done
    jsr Random
    and #31
    clc
    adc #20
    sta spawn_timer
    ldx #NUM_OBJECTS - 1
find:
    lda obj_kind, x
    beq found
    dex
    bpl find
done:
    rts
found:
    jsr Random
    and #1
    clc
    adc #KIND_GEM
    sta obj_kind, x
    lda #240
    sta obj_x, x
    jsr Random
    and #127
    clc
    adc #56                 ; 56-183: clear of the ceiling and the ground
    sta obj_y, x
    jsr Random
    and #1
    clc
    adc #1
    sta obj_speed, x        ; 1 or 2 pixels a frame
    rts
.endproc

.proc MoveObjects
    ldx #NUM_OBJECTS - 1
loop:
    lda obj_kind, x
    beq next
    lda obj_x, x
    sec
    sbc obj_speed, x
    bcc gone                ; past the left edge
    sta obj_x, x
    lda state
    cmp #STATE_PLAY
    bne next
    jsr Collide
    jmp next
gone:
    lda #KIND_NONE
    sta obj_kind, x
next:
    dex
    bpl loop
    rts
.endproc

; Handles object X touching the ship. Keeps X.
.proc Collide
    ldy obj_kind, x
    lda obj_x, x
    sec
    sbc player_x
    bcs right_of_ship
    eor #$FF                ; carry clear: negate
    adc #1
    cmp ObjectWidth, y
    bcs miss
    bcc test_y
right_of_ship:
    cmp #SHIP_W
    bcs miss
test_y:
    lda obj_y, x
    sec
    sbc player_y
    bcs below_ship
    eor #$FF
    adc #1
    cmp ObjectHeight, y
    bcs miss
    bcc hit
below_ship:
    cmp #SHIP_H
    bcs miss
hit:
    txa
    pha
    cpy #KIND_GEM
    bne meteor
    lda #KIND_NONE
    sta obj_kind, x
    ldx #SLOT_EFFECT
    lda #<SfxGem
    ldy #>SfxGem
    jsr StartEffect
    ldx #SCORE_DIGITS - 3   ; hundreds
    jsr AddScore
    jmp restore
meteor:
    lda grace               ; still blinking from the last hit
    bne restore
    lda #KIND_NONE
    sta obj_kind, x
    lda #HIT_GRACE
    sta grace
    ldx #SLOT_NOISE
    lda #<SfxCrash
    ldy #>SfxCrash
    jsr StartEffect
    dec lives
    bne restore
    lda #STATE_OVER
    sta state
    lda #OVER_FRAMES
    sta state_timer
    lda #TITLE_RATE
    sta scroll_rate
    ldx #SLOT_EFFECT
    lda #<SfxOver
    ldy #>SfxOver
    jsr StartEffect
restore:
    pla
    tax
miss:
    rts
.endproc
