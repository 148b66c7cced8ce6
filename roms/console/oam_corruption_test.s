; oam_corruption_test: switching rendering off in the middle of a visible line copies an OAM row.
; The sprite memory is one RAM of 32 rows of 8 bytes; during the sprite fetches (dots 257-320)
; the chip addresses the row of the secondary-OAM byte being fetched, while OAMADDR is held at 0.
; Turning rendering off there moves the access to OAMADDR's row, row 0, and the fetched row is
; written over it.
;
; The cartridge fills row 0 with sprite 0 (on screen, for the hit) and sprite 1, every other row
; with $F0, shows a solid background, waits for sprite 0's hit on line 31, and turns rendering
; off about dot 290 of that line. In the next vertical blank it reads OAM back through $2004:
; check 1: row 0 now holds the other rows' bytes; check 2: row 1 is untouched.
; Verdict at $6000 (board_test.inc).

.include "board_test.inc"

BOARD_HEADER 1, 0, 0, 0        ; NROM, 16 KB of program ROM, character RAM

OAMDATA   = $2004
SPRITE_Y  = 30                 ; shown from line 31
SPRITE_X  = 200
TILE      = 1                  ; solid, in both pattern tables
FILL      = $F0                ; every row but row 0 (attribute bytes read back $E0)

.segment "CODE"
    BOARD_ROUTINES

Row0:
    .byte SPRITE_Y, TILE, $00, SPRITE_X, $F0, $55, $02, $66
FillRows:                      ; rows 0 and 1 as they should read back
    .repeat 2
    .byte FILL, FILL, FILL & $E3, FILL, FILL, FILL, FILL & $E3, FILL
    .endrepeat

Reset:
    BOARD_START
    lda #1
    sta check

    ; Tile 1 solid (plane 0 all ones) in the background table at $0000.
    PPU_AT $0010
    ldx #8
    lda #$FF
:   sta PPUDATA
    dex
    bne :-
    ; Name table 0: tile 1 everywhere (and its attributes, harmless).
    PPU_AT $2000
    ldy #4
    ldx #0
    lda #TILE
:   sta PPUDATA
    dex
    bne :-
    dey
    bne :-

    ; OAM: row 0 from the table, the rest FILL.
    lda #0
    sta OAMADDR
    ldx #0
:   lda Row0, x
    sta OAMDATA
    inx
    cpx #8
    bne :-
    lda #FILL
    ldx #248
:   sta OAMDATA
    dex
    bne :-

    ; Rendering on from the next frame, scroll at 0.
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    sta OAMADDR
    bit PPUSTATUS
:   bit PPUSTATUS
    bpl :-
    lda #$1E
    sta PPUMASK

    ; Sprite 0 hits at about dot 202 of line 31; the flag is polled every 7 cycles.
:   bit PPUSTATUS
    bvc :-
    ; 31 cycles (93 dots) from the read that saw it, the write lands between dots 294 and 316,
    ; among the sprite fetches.
    ldx #4
:   dex
    bne :-                     ; 4 rounds: 19 cycles
    nop
    lda #0
    sta PPUMASK                ; rendering off mid-fetch

    ; Next vertical blank: read rows 0 and 1 back.
    bit PPUSTATUS
:   bit PPUSTATUS
    bpl :-
    ldx #0
:   stx OAMADDR
    lda OAMDATA
    cmp FillRows, x
    bne Failed
    inx
    cpx #16                    ; row 0, then row 1 (the same bytes)
    bne :-
    PASS

; Check 1 for a byte of row 0, 2 for one of row 1.
Failed:
    cpx #8
    bcc :+
    inc check
:   jmp Fail

Nmi:
Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
