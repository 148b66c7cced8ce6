; Irem 74*161/161/21/138 (mapper 77): the 32 KB program bank and 2 KB character ROM bank of one
; register (with bus conflicts), character RAM at $0800-$1FFF, four name tables. The code unit
; is copied to the end of the first 32 KB as well (see sunsoft_irem.cmake).
.include "board_check.inc"
.include "sunsoft_irem.inc"

BOARD_HEADER 77, 0, 4, 4, 0, 0, 7, $08
PRG_BANKS 7
CHR_BANKS 32

.segment "CODE"

.proc RunChecks
    lda $8000
    EXPECT 0, 1
    lda #$11
    sta $8001              ; the ROM holds $FF there
    lda $8000
    EXPECT 4, 2
    PPU_READ $0000
    EXPECT 2, 3
    PPU_READ $0400
    EXPECT 3, 4
    lda #$13
    sta $8000              ; the ROM's 4 there: $13 AND 4 = 0
    lda $8000
    EXPECT 0, 5
    PPU_READ $0000
    EXPECT 0, 6

    PPU_WRITE $0800, $5A
    PPU_WRITE $1FFF, $A5
    PPU_WRITE $0000, $77
    PPU_READ $0800
    EXPECT $5A, 7
    PPU_READ $1FFF
    EXPECT $A5, 8
    PPU_READ $0000
    EXPECT 0, 9

    jsr NameTableWiring
    EXPECT 1, 10
    PPU_READ $2400
    EXPECT 2, 11
    PPU_READ $2800
    EXPECT 3, 12
    PPU_READ $2C00
    EXPECT 4, 13
    rts
.endproc
