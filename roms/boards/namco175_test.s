; namco175_test: Namco 175 (mapper 210 submapper 1), Namco 340 (submapper 2), or either (iNES
; 1.0 / submapper 0). Checks the program banks and a character bank; the 175's RAM switch at
; $C000 (on for the verdict); the mirroring: the 175 keeps the header's (vertical) whatever
; $E000 bits 6-7 say, the 340 follows them, and the unsaid board follows them once they were set.
; The 340 image names 8 KB of RAM in its header so that it can give its verdict.

.include "board_test.inc"

.ifndef SUBMAPPER
    SUBMAPPER = 0
.endif

VERTICAL = 1
BOARD_HEADER 8, 16, 210, VERTICAL

NAMED_BANKS_128K

.segment "CODE"
    BOARD_ROUTINES

; A = the byte at $2C00 after writing $11 to $2000 and $22 to $2400 (and $00 to $2800, $2C00
; where they are pages of their own): $11 one screen on page 0 or vertical... each mirroring
; gives its own pair: X = $2800's byte, A = $2400's byte.
.proc Probe
    PPU_WRITE $2400, $22
    PPU_WRITE $2800, $33
    PPU_WRITE $2000, $11
    PPU_READ $2800
    tax
    PPU_READ $2400
    rts
.endproc

Reset:
    lda #1                      ; the 175's RAM on (the 340 ignores it)
    sta $C000
    BOARD_START
    lda #1
    sta check

.if SUBMAPPER = 2
    lda #$40 | 3                ; the 340 takes its mirroring from here: vertical
.else
    lda #3
.endif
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
    lda #9
    sta $B800
    PPU_READ $1C00
    EXPECT 9                    ; 4

    ; vertical from the header: $2800 shows $2000, $2400 its own
    jsr Probe
    EXPECT $22                  ; 5
    txa
    EXPECT $11

    lda #$C3                    ; bits 6-7 = 3: horizontal on the 340
    sta $E000
    jsr Probe
.if SUBMAPPER = 1
    EXPECT $22                  ; 7: still vertical
    txa
    EXPECT $11
.else
    EXPECT $11                  ; 7: $2400 shows $2000
    txa
    EXPECT $33
    lda #$03                    ; one screen on page 0: all four the same
    sta $E000
    jsr Probe
    EXPECT $11                  ; 9
    txa
    EXPECT $11
.endif

.if SUBMAPPER <> 2
    ; the 175's RAM: off, the open bus; on again, what it held
    lda #$5A
    sta $6100
    lda #0
    sta $C000
    lda $6100
    EXPECT $61                  ; the address's high byte, last on the bus
    lda #1
    sta $C000
    lda $6100
    EXPECT $5A
.endif
    PASS

Nmi:
Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
