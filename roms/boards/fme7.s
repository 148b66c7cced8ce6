; Sunsoft FME-7 / 5B (mapper 69): the command and parameter ports, program banks with ROM or RAM
; at $6000, character banks, mirroring, the cycle counter's interrupt; at the end a 5B tone
; (channel A, period 127: 440.4 Hz) that plays on after the verdict.
.include "board_check.inc"
.include "sunsoft_irem.inc"

BOARD_HEADER 69, 0, 8, 16, 7, 0, 0, $00
PRG_BANKS 15
CHR_BANKS 128

COMMAND   = $8000
PARAMETER = $A000
AUDIO_SELECT = $C000
AUDIO_WRITE  = $E000

.macro FME7 command, value
    lda #command
    sta COMMAND
    lda #value
    sta PARAMETER
.endmacro

.macro AUDIO register, value
    lda #register
    sta AUDIO_SELECT
    lda #value
    sta AUDIO_WRITE
.endmacro

.segment "CODE"

; Loads the counter with `count` and starts it with the interrupt on; A/X as WaitIrq leaves them.
.macro TIME_IRQ count
    FME7 14, <count
    FME7 15, >count
    lda #13
    sta COMMAND
    lda #$81
    sta PARAMETER
    jsr WaitIrq
.endmacro

.proc RunChecks
    FME7 9, 2
    lda $8000
    EXPECT 2, 1
    FME7 10, 5
    lda $A000
    EXPECT 5, 2
    FME7 11, 7
    lda $C000
    EXPECT 7, 3
    lda $E000
    EXPECT 15, 4
    ; $6000: a ROM bank, which writes do not change
    FME7 8, 3
    lda $6000
    EXPECT 3, 5
    lda #$AA
    sta $6000
    lda $6000
    EXPECT 3, 6
    ; RAM on
    FME7 8, $C0
    lda #$55
    sta $6000
    lda $6000
    EXPECT $55, 7
    ; RAM chosen but off: the open bus
    FME7 8, $40
    lda $6000
    cmp #$55
    bne :+
    lda #8
    jmp Finish
:   FME7 8, $C0
    lda $6000
    EXPECT $55, 9

    FME7 0, 9
    FME7 7, 100
    PPU_READ $0000
    EXPECT 9, 10
    PPU_READ $1C00
    EXPECT 100, 11

    FME7 12, 0
    jsr NameTableWiring
    EXPECT 3, 12
    FME7 12, 1
    jsr NameTableWiring
    EXPECT 2, 13
    FME7 12, 2
    jsr NameTableWiring
    EXPECT 4, 14
    lda #$11
    jsr MarkPage
    FME7 12, 3
    lda #$22
    jsr MarkPage
    FME7 12, 0
    PPU_READ $2000
    EXPECT $11, 15
    PPU_READ $2400
    EXPECT $22, 16

    ; The interrupt N + 1 cycles after the start: 500 cycles more, 100 loops more.
    TIME_IRQ 300
    EXPECT 0, 17
    stx IRQ_LOOPS
    FME7 13, 0
    TIME_IRQ 800
    EXPECT 0, 18
    stx IRQ_LOOPS + 1
    FME7 13, 0
    jsr IrqLoopsHeld
    EXPECT 0, 19
    ; Counting without the interrupt enable, and the interrupt enable without counting: nothing.
    FME7 14, 100
    FME7 15, 0
    FME7 13, $80
    jsr WaitIrq
    EXPECT $FF, 22
    FME7 14, 100
    FME7 15, 0
    FME7 13, $01
    jsr WaitIrq
    EXPECT $FF, 23
    ; The interrupt holds until command 13 is written.
    TIME_IRQ 100
    EXPECT 0, 24
    jsr WaitIrq
    EXPECT 0, 25
    FME7 13, 0
    jsr WaitIrq
    EXPECT $FF, 26

    ; The tone: channel A alone (tone B, C and the noise off), period 127, volume 15.
    AUDIO 0, 127
    AUDIO 1, 0
    AUDIO 7, $3E
    AUDIO 8, $0F
    rts
.endproc
