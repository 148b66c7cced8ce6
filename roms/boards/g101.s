; Irem G-101 (mapper 32): two 8 KB banks with the $8000/$C000 swap, 1 KB character banks,
; H/V mirroring; with -D MAJOR, Major League's board (32.1): one screen, no $9000.
.include "board_check.inc"
.include "sunsoft_irem.inc"

.ifdef MAJOR
BOARD_HEADER 32, 1, 8, 16, 0, 0, 0, $00
.else
BOARD_HEADER 32, 0, 8, 16, 0, 0, 0, $00
.endif
PRG_BANKS 15
CHR_BANKS 128

.segment "CODE"

.proc RunChecks
    SET $8000, 3
    SET $A000, 6
    lda $8000
    EXPECT 3, 1
    lda $A000
    EXPECT 6, 2
    lda $C000
    EXPECT 14, 3
.ifdef MAJOR
    SET $9000, 3           ; nothing there
    lda $8000
    EXPECT 3, 4
    jsr NameTableWiring
    EXPECT 4, 5
.else
    SET $9000, 2           ; mode 1: the $8000 bank at $C000
    lda $8000
    EXPECT 14, 4
    lda $C000
    EXPECT 3, 5
    SET $9000, 0
    lda $8000
    EXPECT 3, 6
    jsr NameTableWiring
    EXPECT 3, 7
    SET $9000, 1
    jsr NameTableWiring
    EXPECT 2, 8
.endif
    SET $B000, 9
    SET $B007, 100
    PPU_READ $0000
    EXPECT 9, 9
    PPU_READ $1C00
    EXPECT 100, 10
    rts
.endproc
