; namco163_test: Namco 163 (mapper 19). Checks the program banks, a character bank, the pattern
; windows that show the console's name-table pages ($E0-$FF, and $E800 bit 6 turning them back
; into ROM), name tables from character ROM, the program RAM's write protection per 2 KB
; quarter, and the chip RAM's port (auto-increment on writes and reads, wrapping at $7F). Then
; it plays a tone on channel 7 alone: a 16-sample square wave at frequency $0F1B, volume 15,
; 1789773 * $0F1B / (15 * 65536 * 16) = 440.0 Hz, and loops.
; Results: $6010 the chip RAM byte at $50 as the program found it at power-on, $6011 the
; program RAM byte at $7000 (the battery file fills both).

.include "board_test.inc"

BATTERY = 2
BOARD_HEADER 8, 16, 19, BATTERY

NAMED_BANKS_128K

.segment "CODE"
    BOARD_ROUTINES

WAVE:
    .byte $FF, $FF, $FF, $FF, $00, $00, $00, $00
CHANNEL7:
    .byte $1B, $00, $0F, $00, $F0, $00, $00, $0F

Reset:
    lda #$40                    ; the key: program RAM writable
    sta $F800
    BOARD_START
    lda #1
    sta check

    ; what the battery file left (before anything writes them)
    lda #$D0                    ; address $50, auto-increment, no key
    sta $F800
    ldx $4800
    lda #$40
    sta $F800
    stx RESULTS
    lda $7000
    sta RESULTS + 1

    ; --- program banks -------------------------------------------------------------------
    lda #3
    sta $E000
    lda #4
    sta $E800
    lda #5
    sta $F000
    lda $8000
    EXPECT 3                    ; 1
    lda $A000
    EXPECT 4
    lda $C000
    EXPECT 5

    ; --- character banks and the console's pages in the pattern windows ---------------------
    lda #10
    sta $8000
    PPU_READ $0000
    EXPECT 10                   ; 4
    lda #$E0                    ; name tables: page 0, page 1, ROM 7, page 1
    sta $C000
    lda #$E1
    sta $C800
    lda #7
    sta $D000
    lda #$FF
    sta $D800
    PPU_WRITE $2005, $5A        ; page 0
    PPU_WRITE $2405, $A5        ; page 1
    lda #$E0                    ; window 0 shows page 0, window 1 page 1
    sta $8000
    lda #$E1
    sta $8800
    PPU_READ $0005
    EXPECT $5A                  ; 5
    PPU_READ $0405
    EXPECT $A5
    PPU_WRITE $0006, $3C        ; a pattern write lands in the page
    PPU_READ $2006
    EXPECT $3C
    lda #$44                    ; $E800 bit 6: $E0 is ROM again ($E0 of 128 KB: unit $60)
    sta $E800
    PPU_READ $0000
    EXPECT $60                  ; 8
    lda #$04
    sta $E800

    ; --- name tables from character ROM ---------------------------------------------------
    PPU_READ $2800
    EXPECT 7                    ; 9
    PPU_READ $2C05
    EXPECT $A5
    PPU_READ $2005
    EXPECT $5A
    PPU_WRITE $2800, $99        ; the ROM ignores a write
    PPU_READ $2800
    EXPECT 7                    ; 12

    ; --- program RAM protection -------------------------------------------------------------
    lda #$11
    sta $6100
    lda #$41                    ; quarter 0 protected
    sta $F800
    lda #$22
    sta $6100
    lda #$33
    sta $6900
    lda #$00                    ; no key: all protected
    sta $F800
    lda #$44
    sta $6900
    lda #$40
    sta $F800
    lda $6100
    EXPECT $11                  ; 13
    lda $6900
    EXPECT $33

    ; --- the chip RAM's port ------------------------------------------------------------------
    lda #$80                    ; address 0, stepping
    sta $F800
    lda #1
    sta $4800
    lda #2
    sta $4800
    lda #3
    sta $4800
    lda #$FF                    ; address $7F, stepping: wraps to 0
    sta $F800
    lda #$AA
    sta $4800
    lda #$BB
    sta $4800
    lda #$80
    sta $F800
    lda $4800
    EXPECT $BB                  ; 15
    lda $4800
    EXPECT 2
    lda $4800
    EXPECT 3
    lda #$7F                    ; address $7F, not stepping
    sta $F800
    lda $4800
    EXPECT $AA                  ; 18
    lda $4800
    EXPECT $AA

    ; --- a tone on channel 7 ------------------------------------------------------------------
    lda #$80
    sta $F800
    ldx #0
:   lda WAVE, x
    sta $4800
    inx
    cpx #8
    bne :-
    lda #$F8                    ; $78, stepping
    sta $F800
    ldx #0
:   lda CHANNEL7, x
    sta $4800
    inx
    cpx #8
    bne :-
    lda #$40
    sta $F800
    lda #$03                    ; sound on (bit 6 clear)
    sta $E000
    PASS

Nmi:
Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
