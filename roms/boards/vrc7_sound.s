; vrc7_sound: Konami VRC7 (mapper 85, VRC7a wiring) playing one tone on its FM sound from
; boot on: channel 0 with the custom instrument set to a plain sine (the modulator at its
; quietest, no feedback, the carrier at full level at once and held), F-number 290 in block 4:
; 49716 Hz * 290 * 2^4 / 2^19 = 440.0 Hz. The 2A03 stays silent. Nothing is drawn.

.include "board_test.inc"

BOARD_HEADER 8, 16, 85, 0

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 15

.segment "CHARS"
    .repeat 8
        .res $4000, 0
    .endrepeat

.segment "CODE"

Reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    lda #$40
    sta $4017
    lda #0
    sta $4015
    sta $E000                   ; sound running, RAM off, vertical mirroring
    ldx #0
@write:
    lda Writes, x
    sta $9010                   ; the register number
    jsr Wait
    lda Writes + 1, x
    sta $9030                   ; its value
    jsr Wait
    inx
    inx
    cpx #WritesEnd - Writes
    bne @write
Forever:
    jmp Forever

; Well over the 42 cycles the chip needs after a write.
.proc Wait
    ldy #10
:   dey
    bne :-
    rts
.endproc

Nmi:
Irq:
    rti

.segment "CODE"
; Register, value.
Writes:
    .byte $00, $21              ; modulator: sustained, multiplier 1
    .byte $01, $21              ; carrier: sustained, multiplier 1
    .byte $02, $3F              ; modulator total level: quietest
    .byte $03, $00              ; full sines, no feedback
    .byte $04, $F0              ; attack 15, decay 0
    .byte $05, $F0
    .byte $06, $0F              ; sustain level 0, release 15
    .byte $07, $0F
    .byte $10, $22              ; F-number 290 = $122: low byte
    .byte $30, $00              ; custom instrument, loudest
    .byte $20, $19              ; key on, block 4, F-number bit 8
WritesEnd:

.segment "VECTORS"
    .addr Nmi, Reset, Irq
