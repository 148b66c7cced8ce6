; Zorbel demo: joypad 1.

.segment "CODE"

; Reads joypad 1 into pad (A in bit 7 ... Right in bit 0) and sets pad_new
; to the buttons that were not held in the previous frame.
.proc ReadPad
    lda pad
    sta pad_prev
    ; A 1-then-0 write latches the buttons and restarts the report.
    lda #1
    sta JOY1
    lda #0
    sta JOY1
    ldx #8
loop:
    lda JOY1
    lsr a               ; report bit -> carry
    rol pad
    dex
    bne loop
    lda pad_prev
    eor #$FF
    and pad
    sta pad_new
    rts
.endproc
