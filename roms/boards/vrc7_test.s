; vrc7_test: Konami VRC7 (mapper 85). LINE is the address line of each pair's second register
; ($10: A4, VRC7a; $08: A3, VRC7b); with STRICT the board hears only that line, else both.
; Checks the program banks, the register decoding, the eight character banks, the mirroring
; modes, the program RAM switch (a battery-backed 8 KB), then measures interrupts: the
; NOP-sled position (2 cycles a step) at which the counter's interrupt arrives, stored as
; 16-bit values from $6010:
;   $6010 cycle mode, latch $F0     $6012 cycle mode, latch $E0
;   $6014 scanline mode, latch $FE  $6016 scanline mode, latch $FA
; $FFFF: no interrupt before the sled's end.

.include "board_test.inc"

.ifndef LINE
    LINE = $10
.endif
OTHER = LINE ^ $18
.ifndef STRICT
    STRICT = 0
.endif

BOARD_HEADER 8, 16, 85, $02     ; battery-backed program RAM

SLED_LENGTH = 2000
slot        = $23               ; offset of the result being measured

RAM_ON      = $80

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 15

.segment "CHARS"
    .repeat 128, unit
        .byte unit
        .res $3FF, 0
    .endrepeat

.segment "CODE"
    BOARD_ROUTINES

; Writes v to register address r.
.macro SET r, v
    lda #v
    sta r
.endmacro

Reset:
    SET $E000, RAM_ON           ; the verdict goes to program RAM
    BOARD_START
    lda #1
    sta check

    ; --- program banks -------------------------------------------------------------------
    SET $8000, 3
    SET $8000 + LINE, 4
    SET $9000, 5
    lda $8000
    EXPECT 3                    ; 1
    lda $A000
    EXPECT 4
    lda $C000
    EXPECT 5
    ; The other address line: the first register of the pair on a board that ignores it.
    SET $8000 + OTHER, 6
.if STRICT
    lda $8000
    EXPECT 6                    ; 4
    lda $A000
    EXPECT 4
.else
    lda $A000
    EXPECT 6                    ; 4
    lda $8000
    EXPECT 3
.endif

    ; --- character banks -----------------------------------------------------------------
    SET $A000, 10
    SET $A000 + LINE, 11
    SET $B000, 12
    SET $B000 + LINE, 13
    SET $C000, 14
    SET $C000 + LINE, 15
    SET $D000, 16
    SET $D000 + LINE, 127
    PPU_READ $0000
    EXPECT 10                   ; 6
    PPU_READ $0400
    EXPECT 11
    PPU_READ $0800
    EXPECT 12
    PPU_READ $0C00
    EXPECT 13
    PPU_READ $1000
    EXPECT 14                   ; 10
    PPU_READ $1400
    EXPECT 15
    PPU_READ $1800
    EXPECT 16
    PPU_READ $1C00
    EXPECT 127

    ; --- mirroring -------------------------------------------------------------------------
    SET $E000, RAM_ON | 0       ; vertical
    PPU_WRITE $2000, $11
    PPU_READ $2800
    EXPECT $11                  ; 14
    SET $E000, RAM_ON | 1       ; horizontal
    PPU_WRITE $2000, $22
    PPU_READ $2400
    EXPECT $22
    SET $E000, RAM_ON | 2       ; one-screen, first page
    PPU_WRITE $2C00, $33
    PPU_READ $2000
    EXPECT $33                  ; 16
    SET $E000, RAM_ON | 3       ; one-screen, second page
    PPU_WRITE $2000, $44
    PPU_READ $2C00
    EXPECT $44
    SET $E000, RAM_ON | 2
    PPU_READ $2400
    EXPECT $33                  ; 18

    ; --- program RAM switch ----------------------------------------------------------------
    SET $6010, $55
    SET $E000, 0                ; RAM off: writes lost, reads see the open bus
    SET $6010, $AA
    lda $6010
    tax
    SET $E000, RAM_ON
    txa
    EXPECT $60                  ; 19
    lda $6010
    EXPECT $55

    ; --- interrupts --------------------------------------------------------------------------
    lda #0
    sta slot
    lda #$F0
    ldx #$06                    ; enabled, cycle mode
    jsr Measure
    lda #$E0
    ldx #$06
    jsr Measure
    lda #$FE
    ldx #$02                    ; enabled, scanline mode
    jsr Measure
    lda #$FA
    ldx #$02
    jsr Measure
    PASS

; Arms the counter with latch A and control X, then runs the sled. The interrupt handler
; stores the sled position at RESULTS + slot and returns to Measure's caller.
.proc Measure
    sei
    sta $E000 + LINE            ; latch
    stx control
    sta $F000 + LINE            ; acknowledge anything pending (the value is not read)
    tsx
    stx savedS
    lda control
    sta $F000                   ; the counter takes the latch and counts
    cli
Sled:
    .res ::SLED_LENGTH, $EA
    sei                         ; no interrupt
    lda #$FF
    ldy slot
    sta RESULTS, y
    sta RESULTS + 1, y
    iny
    iny
    sty slot
    rts
.endproc
Sled = Measure::Sled
control = $24

Irq:
    tsx
    sec
    lda $0102, x
    sbc #<Sled
    sta value
    lda $0103, x
    sbc #>Sled
    ldy slot
    sta RESULTS + 1, y
    lda value
    sta RESULTS, y
    iny
    iny
    sty slot
    sta $F000 + LINE            ; acknowledge
    lda #0
    sta $F000                   ; and stop the counter
    ldx savedS
    txs
    rts

Nmi:
    rti

.segment "VECTORS"
    .addr Nmi, Reset, Irq
