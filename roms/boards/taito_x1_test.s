; taito_x1_test: Taito X1-005 (mapper 80, or 207 with MAPPER=207) and X1-017 (MAPPER=82).
; Checks the program banks, the character banks (X1-017 also swapped by $7EF6 bit 1), the
; mirroring (80, 82: $7EF6 bit 0, 1 vertical; 207: bit 7 of $7EF0/$7EF1 picks the page for each
; half of the name tables) and the RAM: X1-005's 128 bytes at $7F00 (seen again at $7F80) while
; $7EF8 holds $A3, else the open bus; X1-017's three parts, each writable only with its key.
; X1-005 has no RAM at $6000: its verdict goes to its own RAM, $7F10 (0 passed, else the check)
; with $A5 at $7F11 once done. X1-017 gives the usual verdict at $6000.

.include "board_test.inc"

.ifndef MAPPER
    MAPPER = 80
.endif

BOARD_HEADER 8, 16, MAPPER, 0

NAMED_BANKS_128K

.segment "CODE"

.if MAPPER = 82
    BOARD_ROUTINES
    .macro DONE
        PASS
    .endmacro
.else
.proc Fail
    lda check
    sta $7F10
    lda #$A5
    sta $7F11
:   jmp :-
.endproc
    .macro DONE
        lda #0
        sta $7F10
        lda #$A5
        sta $7F11
:       jmp :-
    .endmacro
.endif

Reset:
.if MAPPER = 82
    lda #$CA                    ; $6000-$67FF writable: the verdict
    sta $7EF7
    BOARD_START
.else
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
:   bit PPUSTATUS
    bpl :-
:   bit PPUSTATUS
    bpl :-
    lda #$A3
    sta $7EF8
    lda #0
    sta $7F11
.endif
    lda #1
    sta check

    ; --- program banks --------------------------------------------------------------------
.if MAPPER = 82
    lda #3 << 2
    sta $7EFA
    lda #4 << 2
    sta $7EFB
    lda #5 << 2
    sta $7EFC
.else
    lda #3
    sta $7EFA
    lda #4
    sta $7EFD                   ; the pair's second address
    lda #5
    sta $7EFE
.endif
    lda $8000
    EXPECT 3                    ; 1
    lda $A000
    EXPECT 4
    lda $C000
    EXPECT 5

    ; --- character banks ------------------------------------------------------------------
    lda #21                     ; 2 KB at $0800: bit 0 ignored, units 20 and 21
    sta $7EF1
    lda #40
    sta $7EF5
    PPU_READ $0800
    EXPECT 20                   ; 4
    PPU_READ $0C00
    EXPECT 21
    PPU_READ $1C00
    EXPECT 40
.if MAPPER = 82
    lda #$02                    ; swapped: the 2 KB banks at $1000, the 1 KB ones at $0000
    sta $7EF6
    PPU_READ $1800
    EXPECT 20                   ; 7
    PPU_READ $0C00
    EXPECT 40
    lda #0
    sta $7EF6
.endif

    ; --- mirroring ------------------------------------------------------------------------
.if MAPPER = 207
    lda #$00                    ; $2000-$27FF page 0, $2800-$2FFF page 1
    sta $7EF0
    lda #$80 | 21
    sta $7EF1
    PPU_WRITE $2000, $11
    PPU_WRITE $2800, $22
    PPU_READ $2400
    EXPECT $11                  ; 7
    PPU_READ $2C00
    EXPECT $22
    lda #21                     ; both halves page 0
    sta $7EF1
    PPU_READ $2800
    EXPECT $11
.else
    lda #1                      ; vertical
    sta $7EF6
    PPU_WRITE $2000, $11
    PPU_WRITE $2400, $22
    PPU_READ $2800
    EXPECT $11                  ; 9 (82) / 7
    lda #0                      ; horizontal
    sta $7EF6
    PPU_READ $2400
    EXPECT $11
.endif

    ; --- RAM --------------------------------------------------------------------------------
.if MAPPER = 82
    lda #$5A
    sta $6900                   ; $6800-$6FFF without its key: lost
    lda #$69
    sta $7EF8
    lda #$A5
    sta $6901
    lda #$00
    sta $7EF8
    lda #$77
    sta $6901                   ; locked again: lost
    lda $6900
    EXPECT 0                    ; 11
    lda $6901
    EXPECT $A5
    lda #$84
    sta $7EF9
    lda #$3C
    sta $7300
    lda $7300
    EXPECT $3C
.else
    lda #$5A
    sta $7F05
    lda $7F85                   ; the second sight of the 128 bytes
    EXPECT $5A                  ; 9
    lda #0                      ; RAM off: the open bus
    sta $7EF9
    lda $7F05
    EXPECT $7F
    lda #$A3
    sta $7EF8
    lda $7F05
    EXPECT $5A                  ; 11
.endif
    DONE

Nmi:
Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
