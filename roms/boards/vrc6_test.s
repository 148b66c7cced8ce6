; vrc6_test: Konami VRC6 (mapper 24, or 26 when MAPPER is 26: the register lines A0 and A1
; swapped). Checks the program banks (16 KB at $8000, 8 KB at $C000, the fixed last 8 KB), the
; character banks in layouts 0, 1 (2 KB banks with and without the A10 rule) and 2, the four
; mirrorings, the RAM at $6000 switched off and on by $B003 bit 7 (a byte left at $6100 for the
; battery file), then measures the interrupt counter: the NOP-sled position (2 cycles a step)
; at which it interrupts, as 16-bit values from $6010:
;   $6010 cycle mode, latch $C0    $6012 cycle mode, latch $80
;   $6014 scanline mode, latch $FE $6016 scanline mode, latch $FA (both from vertical blank)
; $FFFF: no interrupt before the sled's end. $6018: 1 if $6100 held $5A at the start (a battery
; file from an earlier run).

.include "board_test.inc"

.ifndef MAPPER
    MAPPER = 24
.endif

; The battery bit and, in NES 2.0, 8 KB of battery-backed RAM (PRGNV).
BOARD_HEADER 8, 16, MAPPER, $02

SLED_LENGTH = 3000
slot        = $23               ; offset of the result being measured
MARK        = $6100

; Offsets of registers 1 and 2 in their area as the board wires them.
.if MAPPER = 26
    R1 = 2
    R2 = 1
.else
    R1 = 1
    R2 = 2
.endif

STYLE = $B003
control     = $24

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 15

.segment "CHARS"
    .repeat 128, unit
        .byte unit
        .res $3FF, 0
    .endrepeat

.segment "CODE"
    BOARD_ROUTINES

Reset:
    lda #$A0                    ; the RAM on (before the verdict's first write), layout 0
    sta STYLE
    lda #RUNNING                ; at once: the battery's RAM holds the last run's verdict
    sta STATUS
    BOARD_START
    lda #1
    sta check
    ldx #0
    lda MARK
    cmp #$5A
    bne :+
    inx
:   stx RESULTS + 8

    ; --- program banks -------------------------------------------------------------------
    lda #3                      ; 16 KB bank 3: 8 KB units 6 and 7
    sta $8000
    lda #9
    sta $C000
    lda $8000
    EXPECT 6                    ; 1
    lda $A000
    EXPECT 7
    lda $C000
    EXPECT 9
    lda #$13                    ; bit 4 beyond the 16 KB register: bank 3 again
    sta $8000 + R1
    lda $8000
    EXPECT 6                    ; 4

    ; --- character banks -----------------------------------------------------------------
    lda #10
    sta $D000
    lda #11
    sta $D000 + R1
    lda #12
    sta $D000 + R2
    lda #13
    sta $D003
    lda #20
    sta $E000
    lda #21
    sta $E000 + R1
    lda #22
    sta $E000 + R2
    lda #23
    sta $E003
    PPU_READ $0000
    EXPECT 10                   ; 5
    PPU_READ $0C00
    EXPECT 13
    PPU_READ $1000
    EXPECT 20
    PPU_READ $1C00
    EXPECT 23
    lda #$A1                    ; layout 1 with P: 2 KB pairs of registers 0-3
    sta STYLE
    PPU_READ $0400
    EXPECT 11                   ; 9
    PPU_READ $0800
    EXPECT 10
    PPU_READ $1C00
    EXPECT 13
    lda #$81                    ; without P: each register's bank twice
    sta STYLE
    PPU_READ $0400
    EXPECT 10                   ; 12
    PPU_READ $1800
    EXPECT 13
    lda #$A2                    ; layout 2: registers 0-3 as 1 KB, then 4 and 5 as 2 KB
    sta STYLE
    PPU_READ $0C00
    EXPECT 13                   ; 14
    PPU_READ $1400
    EXPECT 21
    PPU_READ $1800
    EXPECT 20
    PPU_READ $1C00
    EXPECT 21

    ; --- mirroring -------------------------------------------------------------------------
    lda #$A0                    ; vertical
    sta STYLE
    PPU_WRITE $2000, $11
    PPU_READ $2800
    EXPECT $11                  ; 18
    lda #$A4                    ; horizontal
    sta STYLE
    PPU_WRITE $2000, $22
    PPU_READ $2400
    EXPECT $22
    lda #$A8                    ; one page: the first
    sta STYLE
    PPU_WRITE $2C00, $33
    PPU_READ $2000
    EXPECT $33
    lda #$AC                    ; the second page
    sta STYLE
    PPU_WRITE $2000, $44
    PPU_READ $2C00
    EXPECT $44                  ; 21
    lda #$A8
    sta STYLE
    PPU_READ $2400
    EXPECT $33

    ; --- the RAM's enable ------------------------------------------------------------------
    lda #$5A
    sta MARK
    lda #$20                    ; RAM off: writes are lost, reads see the open bus
    sta STYLE
    lda #$77
    sta MARK
    ldx MARK
    lda #$A0
    sta STYLE
    txa
    EXPECT $61                  ; 23: the open bus (the address's high byte)
    lda MARK
    EXPECT $5A

    ; --- interrupts --------------------------------------------------------------------------
    lda #0
    sta slot
    lda #$C0
    ldx #$06                    ; enabled, cycle mode
    jsr Measure
    lda #$80
    ldx #$06
    jsr Measure

    lda #$FE
    jsr MeasureFromVblank
    lda #$FA
    jsr MeasureFromVblank
    lda #0
    sta PPUMASK
    PASS

.proc MeasureFromVblank
    pha
    bit PPUSTATUS
:   bit PPUSTATUS
    bpl :-
    pla
    ldx #$02                    ; enabled, scanline mode
    jmp Measure
.endproc

; Arms the counter with latch A and control X, then runs the sled. The interrupt handler stores
; the sled position at RESULTS + slot and returns to Measure's caller.
.proc Measure
    sei
    stx control
    sta $F000                   ; the latch
    lda #0
    sta $F000 + R1              ; off (and acknowledged)
    tsx
    stx savedS
    lda control
    sta $F000 + R1              ; on: the counter takes the latch, the prescaler restarts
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

Irq:
    sta $F000 + R2            ; acknowledge
    lda #0
    sta $F000 + R1            ; and stop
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
    ldx savedS
    txs
    rts

Nmi:
    rti

.segment "VECTORS"
    .addr Nmi, Reset, Irq
