; mmc3_test: mapper 4 (MMC3), sixteen 8 KB program units, sixty-four 1 KB character units.
; With selection n (bank-select $8000, bank data $8001):
;   slot 6: program unit n at $8000 (the second-last unit, 14, moves to $C000)
;   slot 7: program unit n + 4 at $A000
;   slot 0: 2 KB at pattern $0000 = units 2n, 2n+1;  slot 1: 2 KB at $0800 = units 4n, 4n+1
;   slots 2-5: 1 KB at $1000, $1400, $1800, $1C00 = units 8n .. 8n+3
; Starts with n = 5: program units 5, 9, 14, 15; character units 10, 11, 20, 21, 40-43.

.include "nes.inc"

INES_HEADER 8, 8, 4, 0

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 15
.segment "LASTID"
    .byte 15

.segment "CODE"
.include "common.inc"

MMC3_SELECT = $8000
MMC3_DATA   = $8001
MMC3_MIRROR = $A000

Reset:
    RESET_START
    lda #0
    sta MMC3_MIRROR
    BANK_TEST_START 5
    BANK_TEST_LOOP

.proc SelectBanks
    lda #6
    sta MMC3_SELECT
    lda bankSel
    and #$0F
    sta MMC3_DATA
    lda #7
    sta MMC3_SELECT
    lda bankSel
    clc
    adc #4
    and #$0F
    sta MMC3_DATA
    lda #0
    sta MMC3_SELECT
    lda bankSel
    asl a
    and #$3F
    sta MMC3_DATA
    lda #1
    sta MMC3_SELECT
    lda bankSel
    asl a
    asl a
    and #$3F
    sta MMC3_DATA
    ; slots 2-5: units 8n + slot - 2
    lda bankSel
    asl a
    asl a
    asl a
    and #$3F
    sta tmp
    ldx #2
:   stx MMC3_SELECT
    lda tmp
    sta MMC3_DATA
    inc tmp
    inx
    cpx #6
    bne :-
    rts
.endproc

.proc ShowBanks
    jsr ShowPrgUnits
    jmp ShowChrUnits
.endproc

.segment "VECTORS"
    .word CountFrame, Reset, IgnoreIrq

.segment "CHARS"
    CHR_UNITS 0, 64
