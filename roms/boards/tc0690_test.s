; tc0690_test: Taito TC0690 (mapper 48). Checks the program banks, the 2 KB character banks
; (numbered in 2 KB) and a 1 KB bank, the mirroring bit ($E000 bit 6), then the scanline
; counter: with the latch written inverted ($C000 = $FA: 5), reloaded ($C001) and on ($C002),
; rendering with sprites at $1000 clocks it once a line and its interrupt comes; the handler
; turns it off and acknowledges it ($C003), so it comes once. Results: $6010 interrupts taken,
; $6011 the loop passes (of 26 cycles) the interrupt took to come from the frame's start.

.include "board_test.inc"

BOARD_HEADER 8, 16, 48, 0

irqCount = $26

NAMED_BANKS_128K

.segment "CODE"
    BOARD_ROUTINES

Reset:
    BOARD_START
    lda #1
    sta check
    lda #0
    sta irqCount

    lda #3
    sta $8000
    lda #4
    sta $8001
    lda $8000
    EXPECT 3                    ; 1
    lda $A000
    EXPECT 4
    lda $C000
    EXPECT 14                   ; the second-last 8 KB
    lda #5                      ; 2 KB bank 5: units 10 and 11
    sta $8003
    PPU_READ $0800
    EXPECT 10                   ; 4
    PPU_READ $0C00
    EXPECT 11
    lda #33
    sta $A003
    PPU_READ $1C00
    EXPECT 33

    ; mirroring: 0 vertical, $40 horizontal
    lda #0
    sta $E000
    PPU_WRITE $2000, $11
    PPU_WRITE $2400, $22
    PPU_READ $2800
    EXPECT $11                  ; 7
    lda #$40
    sta $E000
    PPU_READ $2400
    EXPECT $11                  ; 8: $2400 now shows $2000's page

    ; the counter
    lda #$FA
    sta $C000
    sta $C001
    sta $C002
    lda #$20                    ; the sprites' table empty: A12 rises at their fetches
    sta $2003
:   bit PPUSTATUS
    bpl :-
    lda #CTRL_SPR_1000
    sta PPUCTRL
    lda #MASK_SHOW
    sta PPUMASK
    ldy #0
    cli
:   lda irqCount
    bne :+
    iny                         ; 26 cycles a pass (with the branch)
    beq :+
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    jmp :-
:   sei
    lda #0
    sta PPUMASK
    sty RESULTS + 1
    lda irqCount
    sta RESULTS
    EXPECT 1                    ; 9
    PASS

Nmi:
    rti
Irq:
    pha
    sta $C003                   ; off and acknowledged
    inc irqCount
    pla
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
