; Konami VRC2 and VRC4 boards, one image per wiring. Assembled with:
;   MAPPER, SUBMAPPER   the header's numbers (SUBMAPPER only in NES 2.0 images)
;   A0, A1              the processor address bits the board puts on the chip's A0 and A1
;   VRC2                a VRC2 (else a VRC4): no swap mode, interrupt or one-screen pages
;   HALVED              VRC2a: character bank numbers are the registers halved
;   LATCH               no program RAM (NES 2.0 only): the one-bit latch at $6000-$6FFF
; Checks the program banks (five bits; VRC4's swap mode), every character bank through every
; window (all the register bits: VRC4 nine, VRC2 eight, VRC2a seven), the mirroring (VRC4 also
; one-screen), the RAM or the latch at $6000, and for VRC4 measures the interrupt counter
; (vrc_sled.inc, from $0300):
;   $0300 cycle mode, latch $F0       $0302 cycle mode, latch $E0
;   $0304 scanline mode, latch $FE    $0306 scanline mode, latch $FA
;   $0308, $030A cycle mode, latch $80: the first interrupt, then the next (A set)
;   $030C, $030E the same with latch $40
;   $0310, $0312 latch $F0 without A: the acknowledge stops the count (no second)
.include "board_check.inc"

.ifndef SUBMAPPER
    SUBMAPPER = 0
.endif
.ifdef VRC2
  .ifdef HALVED
    CHR_KB = 128
  .else
    CHR_KB = 256
  .endif
.else
    CHR_KB = 512
.endif
.ifdef LATCH
    RAM_SHIFT = 0
.else
    RAM_SHIFT = 7
.endif

BOARD_HEADER MAPPER, SUBMAPPER, 16, CHR_KB / 8, RAM_SHIFT, 0, 0, $00
PRG_BANKS 31

; Each 1 KB of character ROM starts with its number, low byte then high byte.
.segment "CHARS"
.repeat CHR_KB, i
    .byte <i, >i
    .res $3FE, $00
.endrepeat

; The processor address of the chip's register r (0-3) in the area at `area`.
.macro STA_REG area, r
    sta area + ((r) & 1) * A0 + ((r) >> 1) * A1
.endmacro
.macro STX_REG area, r
    stx area + ((r) & 1) * A0 + ((r) >> 1) * A1
.endmacro

bank        = $E0               ; 16-bit: the character bank under test
window      = $E2
high        = $E3
pointer     = $E8               ; 16-bit

.segment "CODE"

.macro ACKNOWLEDGE
    STA_REG $F000, 3
.endmacro

; The register pair of each character window: low half-bytes, then high bits.
ChrLow:
.repeat 8, w
    .word $B000 + (w >> 1) * $1000 + (w & 1) * A1
.endrepeat
ChrHigh:
.repeat 8, w
    .word $B000 + (w >> 1) * $1000 + (w & 1) * A1 + A0
.endrepeat

.proc RunChecks
    ; --- program banks ---------------------------------------------------------------------
    lda #5
    STA_REG $8000, 0
    lda $8000
    EXPECT 5, 1
    lda #$37                    ; five bits: 23
    STA_REG $A000, 3
    lda $A000
    EXPECT 23, 2
    lda $C000
    EXPECT 30, 3                ; the second-last 8 KB
.ifndef VRC2
    lda #2                      ; swap mode
    STA_REG $9000, 2
    lda $8000
    EXPECT 30, 4
    lda $C000
    EXPECT 5, 5
    lda #0
    STA_REG $9000, 3
    lda $8000
    EXPECT 5, 6
.endif

    ; --- mirroring -------------------------------------------------------------------------
    lda #0                      ; vertical
    STA_REG $9000, 0
    PPU_WRITE $2000, $11
    PPU_READ $2800
    EXPECT $11, 7
    lda #1                      ; horizontal
.ifdef VRC2
    STA_REG $9000, 3           ; (every VRC2 register of the area)
.else
    STA_REG $9000, 1
.endif
    PPU_WRITE $2000, $22
    PPU_READ $2400
    EXPECT $22, 8
.ifndef VRC2
    lda #2                      ; one-screen, the first page
    STA_REG $9000, 0
    PPU_WRITE $2C00, $33
    PPU_READ $2400
    EXPECT $33, 9
    lda #3                      ; the second page
    STA_REG $9000, 0
    PPU_WRITE $2000, $44
    PPU_READ $2800
    EXPECT $44, 10
    lda #0                      ; vertical: $2000 the first page, $2400 the second
    STA_REG $9000, 0
    PPU_READ $2000
    EXPECT $33, 11
    PPU_READ $2400
    EXPECT $44, 12
.endif

    ; --- $6000: RAM or the latch -----------------------------------------------------------
.ifdef LATCH
    lda #$FF
    sta $6000
    lda $6000
    and #$01
    EXPECT $01, 13
    lda #$FE                    ; anywhere in $6000-$6FFF
    sta $6FFF
    lda $6000
    EXPECT $60, 14              ; bit 0 clear, the rest the open bus
    lda #$55
    sta $7000
    lda $7000
    EXPECT $70, 15              ; nothing at $7000-$7FFF
.else
    lda #$5A
    sta $6000
    lda #$A5
    sta $7FFF
    lda $6000
    EXPECT $5A, 13
    lda $7FFF
    EXPECT $A5, 14
.endif

    ; --- every character bank in every window ----------------------------------------------
    ldx #0
:   stx window
    jsr CountBanks
    ldx window
    inx
    cpx #8
    bne :-

.ifndef VRC2
    ; --- the interrupt counter -------------------------------------------------------------
    lda #0
    sta slot
    sta irqCount
    lda #$F0
    ldx #$06                    ; cycle mode, enabled
    jsr Measure
    lda #$E0
    ldx #$06
    jsr Measure
    lda #$FE
    ldx #$02                    ; scanline mode
    jsr Measure
    lda #$FA
    ldx #$02
    jsr Measure
    lda #1
    sta irqCount
    lda #$80
    ldx #$07                    ; A: counting goes on after the acknowledge
    jsr Measure
    lda #1
    sta irqCount
    lda #$40
    ldx #$07
    jsr Measure
    lda #1
    sta irqCount
    lda #$F0
    ldx #$06
    jsr Measure
.endif
    rts
.endproc

; Counts through every bank in `window`: writes the low half-byte and the high bits (each with
; bits the register does not keep set), then reads the bank's number at the window's start.
; Fails with 20 + window.
.proc CountBanks
    lda #0
    sta bank
    sta bank + 1
Next:
    lda window
    asl a
    tax
    lda ChrLow, x
    sta pointer
    lda ChrLow + 1, x
    sta pointer + 1
    ldy #0
.ifdef HALVED
    lda bank                    ; the register: the bank doubled, its unheard lowest bit set
    sec
    rol a
.else
    lda bank
.endif
    pha
    ora #$F0
    sta (pointer), y
    pla
    lsr a
    lsr a
    lsr a
    lsr a
    sta high
.ifndef HALVED                  ; (VRC2a's doubled banks fit in eight bits)
    lda bank + 1
    asl a
    asl a
    asl a
    asl a
    ora high
    sta high
.endif
    lda ChrHigh, x
    sta pointer
    lda ChrHigh + 1, x
    sta pointer + 1
    lda high
    ora #$E0
    sta (pointer), y
    ; Read the bank's first two bytes.
    lda window
    asl a
    asl a
    sta PPUADDR
    lda #0
    sta PPUADDR
    lda PPUDATA
    lda PPUDATA
    cmp bank
    bne Wrong
    lda PPUDATA
    cmp bank + 1
    bne Wrong
    inc bank
    bne :+
    inc bank + 1
:   lda bank + 1
    cmp #>CHR_KB
    bne Next
    lda bank
    cmp #<CHR_KB
    bne Next
    rts
Wrong:
    lda window
    clc
    adc #20
    jmp Finish
.endproc

.ifndef VRC2
; Latch A (low half-byte, then high), then the control X: the count starts at its write.
.proc ArmCounter
    STA_REG $F000, 0
    lsr a
    lsr a
    lsr a
    lsr a
    STA_REG $F000, 1
    STX_REG $F000, 2
    rts
.endproc

.include "vrc_sled.inc"
.else
Irq:
    rti
.endif
