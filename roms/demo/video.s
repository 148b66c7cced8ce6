; Zorbel demo: palette, name tables, the playfield's columns and the sprites.

.segment "RODATA"

; Colour 0 is the same night blue in every sub-palette: each background
; sub-palette shows its own entry 0, and a $3F10 write copies into all of them.
Palette:
    .byte $02, $30, $27, $17    ; status bar, ceiling top
    .byte $02, $07, $17, $27    ; rock
    .byte $02, $11, $21, $30    ; sky and stars
    .byte $02, $07, $1A, $2A    ; earth and grass
    .byte $02, $30, $21, $16    ; ship: white, light blue, red flame
    .byte $02, $2C, $3C, $30    ; gem
    .byte $02, $2D, $00, $10    ; meteor greys
    .byte $02, $38, $28, $30    ; messages

; One byte per 4 x 4 tiles: status bar and ceiling top in sub-palette 0,
; rock rows 4-5 in 1, sky in 2, ground rows 26-29 in 3.
AttributeRows:
    .byte $00, $A5, $AA, $AA, $AA, $AA, $FA, $FF

StatusText:
    .byte " SCORE 000000  HI 000000  ", T_LIFE, "3", 0

.segment "CODE"

; Fills the whole screen while the picture is off: palette, status bar,
; attributes and all 32 playfield columns.
.proc InitScreen
    lda #>$3F00
    sta PPUADDR
    lda #<$3F00
    sta PPUADDR
    ldx #0
palette:
    lda Palette, x
    sta PPUDATA
    inx
    cpx #32
    bne palette

    ; Clear the name table (the cartridge's mirroring copies it to $2400).
    lda #>NAMETABLE
    sta PPUADDR
    lda #<NAMETABLE
    sta PPUADDR
    lda #T_BLANK
    ldx #0
    ldy #4
clear:
    sta PPUDATA
    inx
    bne clear
    dey
    bne clear

    ; Status bar: row 1 text, row 2 a line.
    lda #>(NAMETABLE + 32)
    sta PPUADDR
    lda #<(NAMETABLE + 32)
    sta PPUADDR
    ldx #0
text:
    lda StatusText, x
    beq text_done
    sta PPUDATA
    inx
    bne text
text_done:
    lda #>(NAMETABLE + 64)
    sta PPUADDR
    lda #<(NAMETABLE + 64)
    sta PPUADDR
    lda #T_SEPARATOR
    ldx #32
line:
    sta PPUDATA
    dex
    bne line

    lda #>ATTRIBUTES
    sta PPUADDR
    lda #<ATTRIBUTES
    sta PPUADDR
    ldy #0
attr_row:
    lda AttributeRows, y
    ldx #8
attr_byte:
    sta PPUDATA
    dex
    bne attr_byte
    iny
    cpy #8
    bne attr_row

    lda #4
    sta ceil_edge
    lda #27
    sta floor_top
    lda #0
    sta tmp3
columns:
    lda tmp3
    jsr GenerateColumn
    jsr WriteColumn
    inc tmp3
    lda tmp3
    cmp #32
    bne columns
    lda #0
    sta col_pending
    rts
.endproc

; Builds playfield rows 3-29 of column A in col_buf: a rock ceiling with a
; jagged edge, perhaps a star, and grassy ground. Ceiling and ground wander
; by at most one row per column.
.proc GenerateColumn
    clc
    adc #<(NAMETABLE + PLAY_TOP * 32)
    sta col_addr

    lda #T_BLANK
    ldx #PLAY_ROWS - 1
clear:
    sta col_buf, x
    dex
    bpl clear

    lda #T_CEILING
    sta col_buf
    jsr Random
    and #3
    beq ceil_up
    cmp #1
    bne ceil_done
    lda ceil_edge           ; down, at most to row 5
    cmp #5
    bcs ceil_done
    inc ceil_edge
    bne ceil_done
ceil_up:
    lda ceil_edge           ; up, at most to row 4
    cmp #5
    bcc ceil_done
    dec ceil_edge
ceil_done:
    ldx ceil_edge
    lda #T_ROCK             ; row 4 is rock when the edge is at row 5
    sta col_buf + 1
    jsr Random
    and #1
    clc
    adc #T_EDGE_A
    sta col_buf - PLAY_TOP, x

    ; Half of the columns get a star somewhere in rows 7-22.
    jsr Random
    lsr a
    bcc no_star
    tay
    and #15
    tax
    tya
    and #2
    lsr a
    clc
    adc #T_STAR_A
    sta col_buf + 7 - PLAY_TOP, x
no_star:

    jsr Random
    and #3
    beq floor_up
    cmp #1
    bne floor_done
    lda floor_top           ; down, at most to row 28
    cmp #28
    bcs floor_done
    inc floor_top
    bne floor_done
floor_up:
    lda floor_top           ; up, at most to row 26
    cmp #27
    bcc floor_done
    dec floor_top
floor_done:
    jsr Random
    and #1
    clc
    adc #T_GRASS_A
    ldx floor_top
    sta col_buf - PLAY_TOP, x
    lda #T_DIRT
earth:
    inx
    cpx #30
    bcs earth_done
    sta col_buf - PLAY_TOP, x
    bcc earth
earth_done:
    lda #1
    sta col_pending
    rts
.endproc

; Writes col_buf down its column (needs the picture off or the NMI).
.proc WriteColumn
    lda #CTRL_DOWN
    sta PPUCTRL
    lda #>(NAMETABLE + PLAY_TOP * 32)
    sta PPUADDR
    lda col_addr
    sta PPUADDR
    ldx #0
loop:
    lda col_buf, x
    sta PPUDATA
    inx
    cpx #PLAY_ROWS
    bne loop
    lda #CTRL_BASE
    sta PPUCTRL
    rts
.endproc

; Writes one score held as SCORE_DIGITS digit values from (text_ptr),
; to the name-table cell whose address is in A (high) and X (low).
.proc WriteDigits
    sta PPUADDR
    stx PPUADDR
    ldy #0
loop:
    lda (text_ptr), y
    ora #T_DIGIT
    sta PPUDATA
    iny
    cpy #SCORE_DIGITS
    bne loop
    rts
.endproc

; The NMI's share of the frame: the pending column, then the status bar.
.proc FlushVram
    lda col_pending
    beq status
    jsr WriteColumn
    lda #0
    sta col_pending
status:
    lda #<score
    sta text_ptr
    lda #>score
    sta text_ptr + 1
    lda #>SCORE_CELL
    ldx #<SCORE_CELL
    jsr WriteDigits
    lda #<SAVE_HI
    sta text_ptr
    lda #>SAVE_HI
    sta text_ptr + 1
    lda #>HI_CELL
    ldx #<HI_CELL
    jsr WriteDigits
    lda #>LIVES_CELL
    sta PPUADDR
    lda #<LIVES_CELL
    sta PPUADDR
    lda lives
    ora #T_DIGIT
    sta PPUDATA
    rts
.endproc

; ---- Sprites ---------------------------------------------------------------

; Puts one sprite in the next free shadow slot: A = tile, tmp0 = X,
; tmp1 = Y, tmp2 = attributes. Keeps X; a full table drops the sprite.
.proc PutSprite
    ldy oam_index
    beq full
    sta OAM + 1, y
    lda tmp1
    sta OAM, y
    lda tmp2
    sta OAM + 2, y
    lda tmp0
    sta OAM + 3, y
    iny
    iny
    iny
    iny
    sty oam_index
full:
    rts
.endproc

; Writes the zero-terminated string at text_ptr as sprites from (tmp0, tmp1)
; in the message palette; spaces leave a gap.
.proc DrawText
    lda #3
    sta tmp2
    ldy #0
loop:
    lda (text_ptr), y
    beq done
    cmp #' '
    beq next
    sty tmp3
    jsr PutSprite
    ldy tmp3
next:
    lda tmp0
    clc
    adc #8
    sta tmp0
    iny
    bne loop
done:
    rts
.endproc

; Rebuilds the sprite shadow for the next NMI's DMA.
.proc BuildSprites
    ; Sprite 0 marks the end of the status bar. Its tile is blank: this
    ; machine raises the flag on the line count alone.
    lda #SPLIT_Y
    sta OAM
    lda #T_BLANK
    sta OAM + 1
    lda #0
    sta OAM + 2
    sta OAM + 3

    lda #$F0                ; below the picture: hidden
    ldx #4
hide:
    sta OAM, x
    inx
    inx
    inx
    inx
    bne hide
    lda #4
    sta oam_index

    jsr DrawMessages
    jsr DrawPlayer
    jmp DrawObjects
.endproc

.proc DrawMessages
    lda state
    cmp #STATE_TITLE
    beq title
    cmp #STATE_OVER
    beq over
    rts
title:
    lda #<TitleText
    sta text_ptr
    lda #>TitleText
    sta text_ptr + 1
    lda #104
    sta tmp0
    lda #88
    sta tmp1
    jsr DrawText
    lda frame
    and #$20                ; "PRESS START" blinks
    bne done
    lda #<StartText
    sta text_ptr
    lda #>StartText
    sta text_ptr + 1
    lda #84
    sta tmp0
    lda #120
    sta tmp1
    jmp DrawText
over:
    lda #<OverText
    sta text_ptr
    lda #>OverText
    sta text_ptr + 1
    lda #92
    sta tmp0
    lda #104
    sta tmp1
    jmp DrawText
done:
    rts
.endproc

.proc DrawPlayer
    lda state
    cmp #STATE_PLAY
    bne done
    lda grace               ; blink while the grace period runs
    beq visible
    lda frame
    and #4
    bne done
visible:
    lda player_x
    sta tmp0
    lda player_y
    sta tmp1
    lda #0
    sta tmp2
    lda frame               ; flicker the exhaust
    and #2
    lsr a
    clc
    adc #T_SHIP_TAIL_A
    jsr PutSprite
    lda tmp0
    clc
    adc #8
    sta tmp0
    lda #T_SHIP_NOSE
    jmp PutSprite
done:
    rts
.endproc

.proc DrawObjects
    ldx #NUM_OBJECTS - 1
loop:
    lda obj_kind, x
    beq next
    lda obj_x, x
    sta tmp0
    lda obj_y, x
    sta tmp1
    lda obj_kind, x
    cmp #KIND_GEM
    bne meteor
    lda #1
    sta tmp2
    lda frame
    and #8
    lsr a
    lsr a
    lsr a
    clc
    adc #T_GEM_A
    jsr PutSprite
    jmp next
meteor:
    lda #2
    sta tmp2
    lda #T_METEOR
    jsr PutSprite
    lda tmp0
    clc
    adc #8
    sta tmp0
    lda #T_METEOR + 1
    jsr PutSprite
    lda tmp1
    clc
    adc #8
    sta tmp1
    lda #T_METEOR + 3
    jsr PutSprite
    lda tmp0
    sec
    sbc #8
    sta tmp0
    lda #T_METEOR + 2
    jsr PutSprite
next:
    dex
    bpl loop
    rts
.endproc

.segment "RODATA"
TitleText:  .byte "ZORBEL", 0
StartText:  .byte "PRESS START", 0
OverText:   .byte "GAME OVER", 0
