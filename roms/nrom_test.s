; nrom_test: mapper 0, 16 KB program, 8 KB character ROM.
;
; Picture: a status band (name-table rows 0-3) that never scrolls, then a band scrolled two
; tiles to the left, split by the sprite-0 flag (sprite 0 at Y = 24 raises it at line 32).
;   row 0, columns 4-11   idle loops counted while waiting for the last frame (a measure of
;                         the processor's time per frame), high byte; row 2 the low byte
;   row 1, columns 4-11   joypad 1 as cells, A first (lit = pressed), hex at columns 14-15
;   row 3                 stripes: column c shows colour value c mod 4, sub-palette 0
;   rows 4-29             the same stripes in sub-palette 1, scrolled: column c shows c + 2
; Sprites are 8x8 in the status band and 8x16 below it:
;   sprite 0  marker at (240, 24)
;   sprite 1  tall-sprite tiles at (160, 16): only the top tile shows (8x8 band)
;   sprite 2  the same tiles at (64, 100): both tiles show (8x16 band)
;   sprite 3  marker at (128, 150), moved by the D-pad
; Sound: channels 0 and 2 start a 440 Hz note at boot; frame 30 ends both.

.include "nes.inc"

INES_HEADER 1, 1, 0, 0

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 1
.segment "LASTID"
    .byte 1

.segment "CODE"
.include "common.inc"

SCROLL_TILES = 2
idleLo = $0C
idleHi = $0D

Reset:
    RESET_START
    lda #<Palette
    sta ptr
    lda #>Palette
    sta ptr + 1
    jsr LoadPalette
    lda #TILE_BLANK
    jsr FillNametables
    jsr DrawStripes
    jsr DrawAttributes
    jsr SetupSprites
    jsr StartSound
    lda #SCROLL_TILES * 8
    sta scrollX
    lda #CTRL_NMI
    sta ctrlShadow
    sta PPUCTRL
    lda #MASK_SHOW
    sta PPUMASK

MainLoop:
    jsr WaitFrameCounting       ; the NMI has reset the scroll and 8x8 sprites for the top
    lda #>OAM
    sta OAMDMA
    jsr ReadJoypad
    lda buttons
    ldx #1
    jsr ShowByte
    lda idleHi
    ldx #0
    jsr ShowByte
    lda idleLo
    ldx #2
    jsr ShowByte
    jsr MoveSprite
    jsr UpdateSound
    ; The status band ends where sprite 0 raises its flag.
:   bit PPUSTATUS
    bvc :-
    lda scrollX
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    ; Sprite size is read when a band is drawn: switch only after the band above has closed,
    ; which happens at the next line, so wait a little more than one line of 115 cycles.
    ldx #26
:   dex
    bne :-
    lda #CTRL_NMI | CTRL_SPR_8X16
    sta PPUCTRL
    jmp MainLoop

; Status band unscrolled with 8x8 sprites from the top of every frame.
Nmi:
    pha
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda ctrlShadow
    sta PPUCTRL
    inc frame
    pla
    rti

; WaitFrame that counts its loops (14 cycles each) in idleHi:idleLo.
.proc WaitFrameCounting
    lda #0
    sta idleLo
    sta idleHi
    lda frame
@wait:
    inc idleLo
    bne :+
    inc idleHi
:   cmp frame
    beq @wait
    rts
.endproc

; Rows 3-29: column c shows colour value c mod 4.
.proc DrawStripes
    lda #$20
    sta PPUADDR
    lda #$60
    sta PPUADDR
    lda #27
    sta rowCount
@row:
    ldx #0
@column:
    txa
    and #3
    tay
    lda StripeTiles, y
    sta PPUDATA
    inx
    cpx #32
    bne @column
    dec rowCount
    bne @row
    rts
.endproc

; Sub-palette 0 for tile rows 0-3, sub-palette 1 below.
.proc DrawAttributes
    lda #$23
    sta PPUADDR
    lda #$C0
    sta PPUADDR
    ldx #0
:   lda #$00
    cpx #8
    bcc :+
    lda #$55
:   sta PPUDATA
    inx
    cpx #64
    bne :--
    rts
.endproc

.proc SetupSprites
    ldx #0
:   lda SpriteTable, x
    sta OAM, x
    inx
    cpx #16
    bne :-
    rts
.endproc

; The D-pad moves sprite 3 by one pixel per frame.
.proc MoveSprite
    lda buttons
    and #BTN_RIGHT
    beq :+
    inc OAM + 15
:   lda buttons
    and #BTN_LEFT
    beq :+
    dec OAM + 15
:   lda buttons
    and #BTN_DOWN
    beq :+
    inc OAM + 12
:   lda buttons
    and #BTN_UP
    beq :+
    dec OAM + 12
:   rts
.endproc

; Period 253 (440 Hz) on channels 0 and 2. Each period-register write sends a note: the low
; byte first (length index still 0: silent), then the high byte with length index 1 (sounds).
.proc StartSound
    lda #$0F
    sta $4015
    lda #$BF
    sta $4000
    lda #$FD
    sta $4002
    lda #$08
    sta $4003
    lda #$FF
    sta $4008
    lda #$FD
    sta $400A
    lda #$08
    sta $400B
    rts
.endproc

; At frame 30 both notes end (length index 0).
.proc UpdateSound
    lda soundDone
    bne :+
    lda frame
    cmp #30
    bcc :+
    lda #$00
    sta $4003
    sta $400B
    inc soundDone
:   rts
.endproc

.segment "RODATA"
StripeTiles:
    .byte TILE_BLANK, TILE_OFF, TILE_MID, TILE_ON      ; colour values 0, 1, 2, 3

Palette:
    .byte $0F, $16, $2A, $30,  $0F, $12, $27, $38,  $0F, $1A, $24, $30,  $0F, $2C, $15, $30
    .byte $0F, $16, $2A, $30,  $0F, $24, $2C, $30,  $0F, $28, $11, $30,  $0F, $16, $2A, $30

SpriteTable:                    ; Y, tile, attributes, X
    .byte 24,  TILE_MARK, 0, 240
    .byte 16,  TILE_TALL, 1, 160
    .byte 100, TILE_TALL, 1, 64
    .byte 150, TILE_MARK, 2, 128

.segment "VECTORS"
    .word Nmi, Reset, IgnoreIrq

.segment "CHARS"
    CHR_UNITS 0, 8
