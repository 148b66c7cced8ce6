; expansion_tone: one steady tone from a cartridge's own sound chip, the console's channels
; silent, for the sound tests to measure. TONE picks it:
;   1  VRC6 pulse 1, period $0FD, duty 8/16, volume 15: 1789773 / (16 * 254) = 440.39 Hz
;   2  VRC6 sawtooth, period $122, rate 42: 1789773 / (14 * 291) = 439.31 Hz
;   3  MMC5 pulse 1, period $0FD, duty 50 %, constant volume 15, length held: 440.39 Hz
; (iNES 1.0 headers: mapper 24 for the VRC6 tones, mapper 5 for MMC5's.)

.include "nes.inc"

.if TONE = 3
    MAPPER = 5
.else
    MAPPER = 24
.endif

.segment "HEADER"
    .byte "NES", $1A, 2, 1, (MAPPER & $0F) << 4, MAPPER & $F0
    .res 8, 0

.segment "CODE"

Reset:
    sei
    cld
    ldx #$FF
    txs
    lda #$40
    sta $4017
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta $4015                   ; the console's own channels off
.if TONE = 1
    lda #0
    sta $9003                   ; the chip's clock unscaled, running
    lda #$7F                    ; duty 7 (8 of 16 steps), volume 15
    sta $9000
    lda #$FD
    sta $9001
    lda #$80                    ; enabled, period bits 8-11 = 0
    sta $9002
.elseif TONE = 2
    lda #0
    sta $9003
    lda #42                     ; the largest rate that does not wrap
    sta $B000
    lda #$22
    sta $B001
    lda #$81
    sta $B002
.else
    lda #$01
    sta $5015                   ; pulse 1's length counter on
    lda #$BF                    ; duty 2 (50 %), length held, constant volume 15
    sta $5000
    lda #$FD
    sta $5002
    lda #$08                    ; length index 1, period bits 8-10 = 0
    sta $5003
.endif
Forever:
    jmp Forever

Nmi:
Irq:
    rti

.segment "VECTORS"
    .addr Nmi, Reset, Irq
