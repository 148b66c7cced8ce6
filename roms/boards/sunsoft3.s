; Sunsoft-3 (mapper 67): the 16 KB program bank, 2 KB character banks, mirroring, and the cycle
; counter written in two halves: its interrupt on the wrap, the acknowledge at $8000 (not
; $D800), $D800 resetting the halves' toggle.
.include "board_check.inc"
.include "sunsoft_irem.inc"

BOARD_HEADER 67, 0, 8, 16, 0, 0, 0, $00
PRG_BANKS 15
CHR_BANKS 128

.macro TIME_IRQ count
    lda #>count
    sta $C800
    lda #<count
    sta $C800
    lda #$10
    sta $D800
    jsr WaitIrq
.endmacro

.segment "CODE"

.proc RunChecks
    lda #2
    sta $F800
    lda $8000
    EXPECT 4, 1
    lda $C000
    EXPECT 14, 2
    lda #5
    sta $8800
    lda #60
    sta $B800
    PPU_READ $0000
    EXPECT 10, 3
    PPU_READ $0400
    EXPECT 11, 4
    PPU_READ $1800
    EXPECT 120, 5
    PPU_READ $1C00
    EXPECT 121, 6

    lda #0
    sta $E800
    jsr NameTableWiring
    EXPECT 3, 7
    lda #1
    sta $E800
    jsr NameTableWiring
    EXPECT 2, 8
    lda #2
    sta $E800
    jsr NameTableWiring
    EXPECT 4, 9
    lda #$11
    jsr MarkPage
    lda #3
    sta $E800
    lda #$22
    jsr MarkPage
    lda #0
    sta $E800
    PPU_READ $2000
    EXPECT $11, 10
    PPU_READ $2400
    EXPECT $22, 11

    ; The interrupt as the count wraps, N + 1 cycles after the start.
    TIME_IRQ 300
    EXPECT 0, 12
    stx IRQ_LOOPS
    sta $8000              ; acknowledge
    TIME_IRQ 800
    EXPECT 0, 13
    stx IRQ_LOOPS + 1
    lda #0
    sta $D800              ; does not acknowledge: the interrupt comes straight back
    jsr WaitIrq
    EXPECT 0, 14
    sta $8000
    jsr WaitIrq            ; acknowledged
    EXPECT $FF, 15
    jsr IrqLoopsHeld
    EXPECT 0, 16
    ; A $D800 write between two halves starts the pair afresh: high $00, low 100.
    lda #$7F
    sta $C800
    lda #0
    sta $D800
    sta $C800
    lda #100
    sta $C800
    lda #$10
    sta $D800
    jsr WaitIrq
    EXPECT 0, 19
    sta $8000
    rts
.endproc
