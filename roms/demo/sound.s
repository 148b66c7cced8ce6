; Zorbel demo: the sound engine.
;
; Four parts play at once, one per channel: the tune's melody (pulse 1) and
; bass (triangle), and sound effects on pulse 2 and noise. Only the period
; registers make sound on this machine: every write to $40x2/$40x3 becomes a
; MIDI note, which sounds until something replaces or silences it. A note
; is therefore stopped explicitly before the next one: its period is written
; again with length index 0, which the MIDI path sends as that note's
; note-off.
;
; A part is a list of (note, frames) byte pairs. Note 0 is silence. A pair
; with frames 0 ends the part; the note byte END_LOOP jumps back to the
; part's start instead.

END_LOOP    = $FF
LENGTH_ON   = %00001000     ; length index 1 in bits 3-7: the note sounds

; Part slots: X offsets into part_ptr / part_timer.
SLOT_MELODY = 0
SLOT_BASS   = 2
SLOT_EFFECT = 4
SLOT_NOISE  = 6

.segment "ZEROPAGE"
part_ptr:   .res 8          ; next pair of each part; high byte 0 = idle
part_timer: .res 8          ; frames left of the current note

.segment "RODATA"

; Period for each note: the processor clock / 16 / frequency - 1, from
; frequencies in hundredths of a hertz. Index 0 is the silence.
.macro NOTE name, centihertz
    .ident(.concat("N_", .string(name))) = (* - PeriodTable) / 2
    .word (2 * 11186080 / (centihertz) + 1) / 2 - 1
.endmacro

PeriodTable:
    .word 0
    NOTE A1, 5500
    NOTE AS1, 5827
    NOTE B1, 6174
    NOTE C2, 6541
    NOTE CS2, 6930
    NOTE D2, 7342
    NOTE DS2, 7778
    NOTE E2, 8241
    NOTE F2, 8731
    NOTE FS2, 9250
    NOTE G2, 9800
    NOTE GS2, 10383
    NOTE A2, 11000
    NOTE AS2, 11654
    NOTE B2, 12347
    NOTE C3, 13081
    NOTE CS3, 13859
    NOTE D3, 14683
    NOTE DS3, 15556
    NOTE E3, 16481
    NOTE F3, 17461
    NOTE FS3, 18500
    NOTE G3, 19600
    NOTE GS3, 20765
    NOTE A3, 22000
    NOTE AS3, 23308
    NOTE B3, 24694
    NOTE C4, 26163
    NOTE CS4, 27718
    NOTE D4, 29366
    NOTE DS4, 31113
    NOTE E4, 32963
    NOTE F4, 34923
    NOTE FS4, 36999
    NOTE G4, 39200
    NOTE GS4, 41530
    NOTE A4, 44000
    NOTE AS4, 46616
    NOTE B4, 49388
    NOTE C5, 52325
    NOTE CS5, 55437
    NOTE D5, 58733
    NOTE DS5, 62225
    NOTE E5, 65926
    NOTE F5, 69846
    NOTE FS5, 73999
    NOTE G5, 78399
    NOTE GS5, 83061
    NOTE A5, 88000
    NOTE AS5, 93233
    NOTE B5, 98777
    NOTE C6, 104650
    NOTE CS6, 110873
    NOTE D6, 117466
    NOTE DS6, 124451
    NOTE E6, 131851
    NOTE F6, 139691
    NOTE FS6, 147998
    NOTE G6, 156798
    NOTE GS6, 166122
    NOTE A6, 176000
    NOTE AS6, 186466
    NOTE B6, 197553
    NOTE C7, 209300

; Where each slot's part starts again after END_LOOP, and its channel.
PartStart:
    .word TuneMelody, TuneBass, 0, 0
PartChannel:
    .byte CH_MELODY, 0, CH_BASS, 0, CH_EFFECT, 0, CH_NOISE, 0

.segment "CODE"

; Sets up the channels and starts the tune.
.proc InitSound
    lda #%00001111          ; pulse 1, pulse 2, triangle, noise on
    sta SND_CHN
    lda #%10111111          ; 50% duty, length halted, constant volume 15
    sta SQ1_VOL
    lda #%01111100          ; 25% duty, volume 12
    sta SQ2_VOL
    lda #$08                ; no sweeps
    sta SQ1_SWEEP
    sta SQ2_SWEEP
    lda #%11111111          ; triangle: linear counter held
    sta TRI_LIN
    lda #%00111100          ; noise: volume 12
    sta NOISE_VOL
    ldx #7
    lda #0
clear:
    sta part_ptr, x
    sta part_timer, x
    dex
    bpl clear
    ldx #3
silence:
    sta snd_on, x
    dex
    bpl silence
    ldx #SLOT_MELODY
    jsr RestartPart
    ldx #SLOT_BASS
    ; fall through
.endproc

; Points slot X back at the start of its part, to play on the next frame.
.proc RestartPart
    lda PartStart, x
    sta part_ptr, x
    lda PartStart + 1, x
    sta part_ptr + 1, x
    lda #1
    sta part_timer, x
    rts
.endproc

; Starts the effect at A (low) / Y (high) in slot X. Keeps X.
.proc StartEffect
    sta part_ptr, x
    sty part_ptr + 1, x
    lda #1
    sta part_timer, x
    rts
.endproc

; Once a frame: advances every part that is playing.
.proc UpdateSound
    ldx #SLOT_NOISE
loop:
    jsr StepPart
    dex
    dex
    bpl loop
    rts
.endproc

; Moves part X on by one frame, starting its next note when the current
; one has run its time. Keeps X.
.proc StepPart
    lda part_ptr + 1, x
    beq done                ; idle
    dec part_timer, x
    bne done
    lda (part_ptr, x)
    cmp #END_LOOP
    bne pair
    jsr RestartPart
    lda (part_ptr, x)
pair:
    pha
    jsr NextByte
    lda (part_ptr, x)
    beq finished
    sta part_timer, x
    jsr NextByte
    ldy PartChannel, x
    pla
    jmp PlayNote
finished:
    pla
    lda #0
    sta part_ptr + 1, x
    txa
    pha
    lda PartChannel, x
    tax
    jsr StopNote
    pla
    tax
done:
    rts
.endproc

.proc NextByte
    inc part_ptr, x
    bne done
    inc part_ptr + 1, x
done:
    rts
.endproc

; Sounds note A (0 = silence) on channel Y after stopping the channel's
; previous note. Keeps X.
.proc PlayNote
    sta snd_note
    txa
    pha
    tya
    tax                     ; X = channel
    jsr StopNote
    lda snd_note
    beq done
    asl a
    tay                     ; Y = period table offset
    lda PeriodTable + 1, y
    ora #LENGTH_ON
    sta snd_hi, x
    lda PeriodTable, y
    pha
    txa
    asl a
    asl a
    tay                     ; Y = register offset of the channel
    pla
    ; The low byte first: the high register still holds length 0, so this
    ; write only sends a note-off; the high byte then sounds the note.
    sta $4002, y
    lda snd_hi, x
    sta $4003, y
    lda #1
    sta snd_on, x
done:
    pla
    tax
    rts
.endproc

; Silences the note sounding on channel X, if any. Keeps X.
.proc StopNote
    lda snd_on, x
    beq done
    txa
    asl a
    asl a
    tay
    lda snd_hi, x
    and #%00000111          ; same period, length index 0
    sta $4003, y
    lda #0
    sta snd_on, x
done:
    rts
.endproc
