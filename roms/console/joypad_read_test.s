; Joypad 1's shift register through $4016, with A and Start held (the test's input script), so
; eight reads after a strobe give %10010000 (A first) and the position of any read tells how many
; clocks came before it. Checks:
;   1  eight reads after a strobe: the buttons in order
;   2  eight more: all 1s (a standard joypad's answer once its buttons are out)
;   3  eight reads while the strobe stays high: A every time (the register keeps reloading)
;   4  then, after it falls: the buttons from the first again (those reads shifted nothing)
;   5  a strobe written again after two reads: the buttons from the first again
;   6  a write with bit 0 clear after two reads: no reload, the third button next
;   7  LDA $40FF,X crossing into $4116: its read on the way, at $4016, clocks once
;   8  LSR $4016,X reads $4016 on two cycles running: one clock (the port's clock is its read
;      enable, which does not fall between them)
.include "console_check.inc"

.macro STROBE
    lda #1
    sta JOYPAD1
    lda #0
    sta JOYPAD1
.endmacro

.segment "CODE"

.proc RunChecks
    STROBE
    jsr ReadEight
    EXPECT %10010000            ; 1
    jsr ReadEight
    EXPECT %11111111            ; 2

    lda #1
    sta JOYPAD1
    jsr ReadEight
    EXPECT %11111111            ; 3
    lda #0
    sta JOYPAD1
    jsr ReadEight
    EXPECT %10010000            ; 4

    STROBE
    lda JOYPAD1
    lda JOYPAD1
    STROBE
    jsr ReadEight
    EXPECT %10010000            ; 5

    STROBE
    lda JOYPAD1
    lda JOYPAD1
    lda #$FE
    sta JOYPAD1
    jsr ReadEight
    EXPECT %01000011            ; 6: Select, Start, four directions, then 1s

    STROBE
    ldx #$17
    lda $40FF,x                 ; reads $4016, then $4116
    jsr ReadEight
    EXPECT %00100001            ; 7: from B on

    STROBE
    lda JOYPAD1
    ldx #0
    lsr $4016,x                 ; reads B twice, writes $40 and $20: the strobe stays low
    jsr ReadEight
    EXPECT %01000011            ; 8: from Select on
    rts
.endproc

; Eight reads of $4016's bit 0 into A, the first in bit 7.
.proc ReadEight
    ldx #8
:   lda JOYPAD1
    lsr a
    rol value
    dex
    bne :-
    lda value
    rts
.endproc
