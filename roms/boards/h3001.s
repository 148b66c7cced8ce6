; Irem H3001 (mapper 65): its banks and mode, mirroring with one screen, and the cycle counter:
; loaded from its reload value at $9004, counting while $9003 bit 7 is set, raising the
; interrupt as it reaches zero and staying there.
.include "board_check.inc"
.include "sunsoft_irem.inc"

BOARD_HEADER 65, 0, 8, 16, 0, 0, 0, $00
PRG_BANKS 15
CHR_BANKS 128

.segment "CODE"

.macro TIME_IRQ count
    SET $9005, >count
    SET $9006, <count
    sta $9004
    SET $9003, $80
    jsr WaitIrq
.endmacro

.proc RunChecks
    lda $8000
    EXPECT 0, 1
    lda $A000
    EXPECT 1, 2
    lda $C000
    EXPECT 14, 3
    SET $8000, 3
    SET $A000, 6
    SET $9000, $80
    lda $8000
    EXPECT 14, 4
    lda $C000
    EXPECT 3, 5
    lda $A000
    EXPECT 6, 6
    SET $9000, 0
    lda $8000
    EXPECT 3, 7

    SET $B000, 9
    SET $B007, 100
    PPU_READ $0000
    EXPECT 9, 8
    PPU_READ $1C00
    EXPECT 100, 9

    SET $9001, $00
    jsr NameTableWiring
    EXPECT 3, 10
    SET $9001, $80
    jsr NameTableWiring
    EXPECT 2, 11
    SET $9001, $40
    jsr NameTableWiring
    EXPECT 4, 12

    ; The interrupt N cycles after the start: 500 cycles more, 100 loops more.
    TIME_IRQ 300
    EXPECT 0, 13
    stx IRQ_LOOPS
    SET $9003, 0
    TIME_IRQ 800
    EXPECT 0, 14
    stx IRQ_LOOPS + 1
    SET $9003, $80         ; acknowledges; the counter stays at zero
    jsr WaitIrq
    EXPECT $FF, 15
    jsr IrqLoopsHeld
    EXPECT 0, 16
    ; Paused while $9003 bit 7 is clear; $9004 acknowledges too.
    SET $9006, 100
    SET $9005, 0
    sta $9004
    SET $9003, 0
    jsr WaitIrq
    EXPECT $FF, 19
    TIME_IRQ 100
    EXPECT 0, 20
    SET $9005, $FF
    sta $9004              ; acknowledges, and reloads $FF64: no interrupt for a while
    jsr WaitIrq
    EXPECT $FF, 21
    SET $9003, 0
    rts
.endproc
