; battery_test: mapper 0 with battery-backed RAM. Every boot adds one to the counter at $6000
; and shows it on name-table row 4 as eight cells, bit 7 first (lit = 1), and as two hex
; digits at columns 14-15.

.include "nes.inc"

INES_HEADER 1, 1, 0, $02

BOOT_COUNTER = $6000

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 1
.segment "LASTID"
    .byte 1

.segment "CODE"
.include "common.inc"

Reset:
    RESET_START
    inc BOOT_COUNTER
    BLANK_PICTURE
    lda BOOT_COUNTER
    ldx #4
    jsr ShowByte
    lda #CTRL_NMI
    sta PPUCTRL
    lda #MASK_SHOW
    sta PPUMASK
:   jsr WaitFrame
    jmp :-

.segment "VECTORS"
    .word CountFrame, Reset, IgnoreIrq

.segment "CHARS"
    CHR_UNITS 0, 8
