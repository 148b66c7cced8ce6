; Konami VRC3 (mapper 73): the 16 KB program bank at $8000 and the fixed last one, the program
; RAM, the character RAM, the board's fixed vertical mirroring, and the counter's interrupts
; measured through vrc_sled.inc (from $0300):
;   $0300 16-bit, latch $FFF0         $0302 16-bit, latch $FFE0
;   $0304 8-bit, latch $12F0 (only the low byte counts: as $FFF0)
;   $0306, $0308 16-bit, latch $FF80: the first interrupt, then the next (A set)
;   $030A, $030C the same with latch $FF40
;   $030E, $0310 8-bit, latch $0080, A set (the low byte reloads from the latch's)
;   $0312, $0314 8-bit, latch $0040, A set
;   $0316, $0318 16-bit, latch $FFF0 without A: the acknowledge stops the count (no second)
.include "board_check.inc"

; 128 KB of program ROM, 8 KB of RAM, 8 KB of character RAM, vertical mirroring.
BOARD_HEADER 73, 0, 8, 0, 7, 0, 7, $01
PRG_BANKS 15

.segment "CODE"

.macro ACKNOWLEDGE
    sta $D000
.endmacro

.proc RunChecks
    ; --- program banks ---------------------------------------------------------------------
    lda #3
    sta $F000
    lda $8000
    EXPECT 6, 1
    lda $A000
    EXPECT 7, 2
    lda $C000
    EXPECT 14, 3
    lda #$F6                    ; three bits: bank 6
    sta $F000
    lda $8000
    EXPECT 12, 4

    ; --- RAM, character RAM, mirroring -----------------------------------------------------
    lda #$5A
    sta $6000
    lda #$A5
    sta $7FFF
    lda $6000
    EXPECT $5A, 5
    lda $7FFF
    EXPECT $A5, 6
    PPU_WRITE $0000, $12
    PPU_WRITE $1FFF, $34
    PPU_READ $0000
    EXPECT $12, 7
    PPU_READ $1FFF
    EXPECT $34, 8
    PPU_WRITE $2000, $56
    PPU_READ $2800
    EXPECT $56, 9

    ; --- the counter -----------------------------------------------------------------------
    lda #0
    sta slot
    sta irqCount
    lda #$F0
    ldy #$FF
    ldx #$02                    ; 16-bit, enabled
    jsr Measure
    lda #$E0
    ldy #$FF
    ldx #$02
    jsr Measure
    lda #$F0
    ldy #$12
    ldx #$06                    ; 8-bit
    jsr Measure
    lda #1
    sta irqCount
    lda #$80
    ldy #$FF
    ldx #$03                    ; A: counting goes on after the acknowledge
    jsr Measure
    lda #1
    sta irqCount
    lda #$40
    ldy #$FF
    ldx #$03
    jsr Measure
    lda #1
    sta irqCount
    lda #$80
    ldy #$00
    ldx #$07
    jsr Measure
    lda #1
    sta irqCount
    lda #$40
    ldy #$00
    ldx #$07
    jsr Measure
    lda #1
    sta irqCount
    lda #$F0
    ldy #$FF
    ldx #$02
    jsr Measure
    rts
.endproc

; Latch Y:A, a half-byte per register, then the control X: the count starts at its write.
.proc ArmCounter
    sta $8000
    lsr a
    lsr a
    lsr a
    lsr a
    sta $9000
    tya
    sta $A000
    lsr a
    lsr a
    lsr a
    lsr a
    sta $B000
    stx $C000
    rts
.endproc

.include "vrc_sled.inc"
