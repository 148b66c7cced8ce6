; mapper3_test: mapper 3, 32 KB program ROM, four 8 KB character banks. Writing n to the ROM
; range maps character bank n (1 KB units 8n-8n+7) into the whole pattern space.
; Rows 8-11 show the units of pattern windows 0-3, sprite rows 12-15 those of windows 4-7.
; Starts on bank 2 (units 16-23); button A steps to the next bank.

.include "nes.inc"

INES_HEADER 2, 4, 3, 0

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 3
.segment "LASTID"
    .byte 3

.segment "CODE"
.include "common.inc"

Reset:
    RESET_START
    BANK_TEST_START 2
    BANK_TEST_LOOP

.proc SelectBanks
    lda bankSel
    and #3
    tay
    lda BankNumbers, y
    sta BankNumbers, y
    rts
.endproc

.proc ShowBanks
    jsr ShowPrgUnits
    jmp ShowChrUnits
.endproc

.segment "RODATA"
BankNumbers:
    .byte 0, 1, 2, 3

.segment "VECTORS"
    .word CountFrame, Reset, IgnoreIrq

.segment "CHARS"
    CHR_UNITS 0, 32
