; mapper7_test: mapper 7, four 32 KB program banks, 8 KB character ROM. Writing n to the ROM
; range maps 32 KB bank n (units 4n-4n+3) at $8000-$FFFF.
; Rows 2-5 show the program units at $8000, $A000, $C000, $E000; the character rows show
; units 0-7. Starts on bank 2 (units 8-11); button A steps to the next bank.

.include "nes.inc"

INES_HEADER 8, 1, 7, 0

.scope Bank0
    BANK = 0
    .include "mapper7_bank.inc"
.endscope
.scope Bank1
    BANK = 1
    .include "mapper7_bank.inc"
.endscope
.scope Bank2
    BANK = 2
    .include "mapper7_bank.inc"
.endscope
.scope Bank3
    BANK = 3
    .include "mapper7_bank.inc"
.endscope

.segment "CHARS"
    CHR_UNITS 0, 8
