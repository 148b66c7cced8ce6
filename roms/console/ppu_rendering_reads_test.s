; The picture unit's registers read while it renders, and the $2002 read's effect on the write
; latch. Name table 0 holds the low byte of each address, $0800-$08FF of the character ROM that
; with bit 7 flipped (console_check.inc); sprite 0 at x 200 over the opaque background (drawn
; from the pattern table at $1000) marks the place in the frame. Checks:
;   1  a $2002 read between the two $2006 writes resets the latch: the next two set the address
;   2  likewise after one $2005 write
;   3  in vertical blank, $2004 reads OAM at OAMADDR (0: sprite 0's Y), so $FF is not OAM's own
;   4  after a frame rendered with the scroll at 0, v is $0802 (240 line steps wrap into the
;      next name table down with fine Y back at 0, two tiles fetched for the line after): the
;      second $2007 read of vertical blank shows $82
;   5  $2004 read early on a visible line (sprite 0 at line $41), while secondary OAM is being
;      cleared: $FF
;   6  eight $2007 reads on line $41 each step v's fine Y (and coarse X, which the line's end
;      puts back): a row down, $0822, shows $A2 in vertical blank
;   7  two $2007 reads on the last visible line (sprite 0 there) after its dot 257 step v's
;      coarse X and fine Y: with the two tiles fetched for the next line, $2804 shows $04 (a
;      plain +1 step twice would leave $0804, $84; Y steps alone $2802, $02)
.include "console_check.inc"

nmiCount = $40
OAM_PAGE = $02
OAMDATA  = $2004

; The 41 cycles from the sprite-0 flag's read (about dot 210 of line $41) to a read early in
; the next line, about its dot 28 (anywhere from 32 to 52 cycles passes: dots 1-64).
HIT_TO_NEXT_LINE = 41
; The 14 cycles from the flag's read (dots 221-226 on the last line, as measured) to two reads
; at dots 299-316 of the same line: after the horizontal copy at dot 257, before the line ends
; (anywhere from 2 to 22 cycles passes).
HIT_TO_LINE_END = 14

.segment "CODE"

.proc RunChecks
    ; --- name table 0: each byte the low byte of its address -------------------------------
    lda #$20
    sta PPUADDR
    lda #0
    sta PPUADDR
    ldy #4
    ldx #0
fill:
    stx PPUDATA
    inx
    bne fill
    dey
    bne fill

    ; --- the write latch -------------------------------------------------------------------
    lda #$21
    sta PPUADDR                 ; first write
    bit PPUSTATUS
    lda #$28
    sta PPUADDR
    lda #$05
    sta PPUADDR
    lda PPUDATA
    lda PPUDATA
    EXPECT $05                  ; 1
    lda #$13
    sta PPUSCROLL
    bit PPUSTATUS
    lda #$28
    sta PPUADDR
    lda #$07
    sta PPUADDR
    lda PPUDATA
    lda PPUDATA
    EXPECT $07                  ; 2

    ; --- sprite 0 and the picture on -------------------------------------------------------
    ldx #0
    lda #$FF
:   sta OAM_PAGE * $100,x
    inx
    bne :-
    lda #$40
    sta OAM_PAGE * $100         ; Y
    lda #0
    sta OAM_PAGE * $100 + 1     ; tile
    sta OAM_PAGE * $100 + 2
    lda #200
    sta OAM_PAGE * $100 + 3     ; X
    lda #0
    sta OAMADDR
    lda #OAM_PAGE
    sta OAMDMA
    SET_HOOK nmiHook, CountNmi
    lda #CTRL_NMI | CTRL_BG_1000
    sta PPUCTRL
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    jsr WaitNmi
    lda #$1E                    ; background and sprites, the left column too
    sta PPUMASK

    ; --- a plain frame ---------------------------------------------------------------------
    jsr WaitNmi
    lda OAMDATA
    EXPECT $40                  ; 3
    lda PPUDATA
    lda PPUDATA
    EXPECT $82                  ; 4

    ; --- $2004 early on a line -------------------------------------------------------------
    jsr WaitHit
    DELAY ::HIT_TO_NEXT_LINE
    lda OAMDATA
    EXPECT $FF                  ; 5

    ; --- $2007 on a line -------------------------------------------------------------------
    jsr WaitNmi
    jsr WaitHit
    .repeat 8
        lda PPUDATA
    .endrepeat
    jsr WaitNmi
    lda PPUDATA
    lda PPUDATA
    EXPECT $A2                  ; 6

    ; --- $2007 late on the last visible line -----------------------------------------------
    lda #238
    sta OAM_PAGE * $100         ; sprite 0 on line 239 only
    lda #0
    sta OAMADDR
    lda #OAM_PAGE
    sta OAMDMA
    jsr WaitHit
    DELAY ::HIT_TO_LINE_END
    lda PPUDATA
    lda PPUDATA
    jsr WaitNmi
    lda PPUDATA
    lda PPUDATA
    EXPECT $04                  ; 7

    lda #0
    sta PPUMASK
    sta PPUCTRL
    rts
.endproc

; Waits for this frame's sprite-0 flag: first for the pre-render line to clear last frame's.
; Returns 8 cycles after the read that saw it (BVC and RTS).
.proc WaitHit
:   bit PPUSTATUS
    bvs :-
:   bit PPUSTATUS
    bvc :-
    rts
.endproc

.proc WaitNmi
    lda nmiCount
:   cmp nmiCount
    beq :-
    rts
.endproc

.proc CountNmi
    inc nmiCount
    rti
.endproc
