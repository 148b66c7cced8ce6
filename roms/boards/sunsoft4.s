; Sunsoft-4 (mapper 68): banks, mirroring, name tables from character ROM (bit 7 of their banks
; always set; a write there is lost), and the program RAM's enable.
.include "board_check.inc"
.include "sunsoft_irem.inc"

BOARD_HEADER 68, 0, 8, 32, 7, 0, 0, $00
PRG_BANKS 15
CHR_BANKS 256

.segment "CODE"

.proc RunChecks
    SET $F000, 2
    lda $8000
    EXPECT 4, 1
    lda $C000
    EXPECT 14, 2
    SET $8000, 5
    SET $B000, 100
    PPU_READ $0000
    EXPECT 10, 3
    PPU_READ $0400
    EXPECT 11, 4
    PPU_READ $1800
    EXPECT 200, 5
    PPU_READ $1C00
    EXPECT 201, 6

    SET $E000, 0
    jsr NameTableWiring
    EXPECT 3, 7
    SET $E000, 1
    jsr NameTableWiring
    EXPECT 2, 8
    SET $E000, 2
    jsr NameTableWiring
    EXPECT 4, 9

    ; Name tables from character ROM: banks 5 and 6 read as $85 and $86.
    SET $C000, 5
    SET $D000, 6
    SET $E000, $10
    PPU_READ $2000
    EXPECT $85, 10
    PPU_READ $2400
    EXPECT $86, 11
    PPU_READ $2800
    EXPECT $85, 12
    SET $E000, $11
    PPU_READ $2400
    EXPECT $85, 13
    PPU_READ $2C00
    EXPECT $86, 14
    SET $E000, $13
    PPU_READ $2000
    EXPECT $86, 15
    PPU_WRITE $2000, $77        ; the ROM ignores it
    PPU_READ $2000
    EXPECT $86, 16
    SET $D000, 6
    PPU_READ $2000
    EXPECT $86, 16

    ; Program RAM: off (open bus, writes lost) until $F000 bit 4.
    SET $6000, $55
    lda $6000
    cmp #$55
    bne :+
    lda #17
    jmp Finish
:   SET $F000, $12
    SET $6000, $55
    lda $6000
    EXPECT $55, 18
    SET $F000, $02
    lda $6000
    cmp #$55
    bne :+
    lda #19
    jmp Finish
:   SET $F000, $12
    lda $6000
    EXPECT $55, 20
    rts
.endproc
