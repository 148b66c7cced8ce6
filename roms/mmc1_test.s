; mmc1_test: mapper 1 (MMC1), eight 16 KB program banks, four 8 KB character banks.
; The control register is set to 16 KB program banks switched at $8000 (the last bank stays at
; $C000) and 4 KB character banks. With selection n: program bank n, character bank n at
; $0000 and n XOR 7 at $1000, each register written bit by bit in five writes.
; Starts with n = 3: program units 6, 7, 14, 15; character units 12-15 and 16-19.

.include "nes.inc"

INES_HEADER 8, 4, 1, 0

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 15
.segment "LASTID"
    .byte 15

.segment "CODE"
.include "common.inc"

MMC1_CONTROL = $8000
MMC1_CHR0    = $A000
MMC1_CHR1    = $C000
MMC1_PRG     = $E000

; Delivers the low five bits of A to a register, lowest bit first; the fifth write's address
; chooses the register.
.macro MMC1_WRITE register
    sta register
    lsr a
    sta register
    lsr a
    sta register
    lsr a
    sta register
    lsr a
    sta register
.endmacro

Reset:
    RESET_START
    lda #$80                    ; empty the shift register
    sta MMC1_CONTROL
    lda #$1C                    ; 4 KB character banks, 16 KB program banks at $8000
    MMC1_WRITE MMC1_CONTROL
    BANK_TEST_START 3
    BANK_TEST_LOOP

.proc SelectBanks
    lda bankSel
    and #7
    MMC1_WRITE MMC1_PRG
    lda bankSel
    and #7
    MMC1_WRITE MMC1_CHR0
    lda bankSel
    and #7
    eor #7
    MMC1_WRITE MMC1_CHR1
    rts
.endproc

.proc ShowBanks
    jsr ShowPrgUnits
    jmp ShowChrUnits
.endproc

.segment "VECTORS"
    .word CountFrame, Reset, IgnoreIrq

.segment "CHARS"
    CHR_UNITS 0, 32
