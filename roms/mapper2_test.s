; mapper2_test: mapper 2, eight 16 KB program banks, character RAM. Writing n to the ROM range
; maps bank n at $8000-$BFFF; $C000-$FFFF stays on the last bank, which holds the code.
; Rows 2-5 show the program units at $8000, $A000, $C000, $E000 (bank n = units 2n, 2n+1).
; Starts on bank 5 (units 10, 11, 14, 15); button A steps to the next bank.

.include "nes.inc"

INES_HEADER 8, 0, 2, 0

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 15
.segment "LASTID"
    .byte 15

.segment "CODE"
.include "common.inc"

Reset:
    RESET_START
    jsr LoadCharacterRam
    BANK_TEST_START 5
    BANK_TEST_LOOP

; The write goes to a ROM byte holding the same value, as the board's bus needs.
.proc SelectBanks
    lda bankSel
    and #7
    tay
    lda BankNumbers, y
    sta BankNumbers, y
    rts
.endproc

.proc ShowBanks
    jmp ShowPrgUnits
.endproc

; The cartridge has no character ROM: copy one 1 KB unit of tiles to pattern RAM at $0000.
.proc LoadCharacterRam
    lda #<Tiles
    sta ptr
    lda #>Tiles
    sta ptr + 1
    lda #$00
    sta PPUADDR
    sta PPUADDR
    ldx #4                      ; 4 pages of 256 bytes
    ldy #0
:   lda (ptr), y
    sta PPUDATA
    iny
    bne :-
    inc ptr + 1
    dex
    bne :-
    rts
.endproc

.segment "RODATA"
BankNumbers:
    .byte 0, 1, 2, 3, 4, 5, 6, 7
Tiles:
    CHR_UNIT 0

.segment "VECTORS"
    .word CountFrame, Reset, IgnoreIrq
