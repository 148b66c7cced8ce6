; The console's frame and vertical blank lengths, for the test to compare with each region's
; (it runs this cartridge as NTSC, PAL and Dendy):
;   $6010-$601B  six frame lengths in processor cycles, from one vertical-blank NMI to the next
;                (with the picture off, so no frame is a dot short)
;   $6020-$6027  four vertical blanks, each as the number of turns of the polling loop below from
;                the NMI to the pre-render line's clearing of the sprite-0 flag (the same dot
;                clears the vertical blank flag, which the polling itself would clear)
; Checks: 1 no NMI came while the processor ran down the sled.
;
; The frame is timed on a sled of NOPs: each NMI notes where on the sled it came and sends the
; processor back to the sled's start, so a frame is the handler's fixed cycles plus two per NOP
; run. The NMI is taken between instructions, so each length is within a cycle of the truth and
; the errors do not add up over frames.
.include "console_check.inc"

FRAMES     = 7                  ; NMIs noted: six frames between them
VBLANKS    = 4
count      = $40
high       = $41
retLo      = $0300              ; where each NMI came, FRAMES bytes
retHi      = $0310
OAM_PAGE   = $02

; The NMI's cycles before the sled's first NOP: the interrupt's own 7, the hook's 5 and
; SledNmi's 39.
SLED_ENTRY_CYCLES = 7 + 5 + 39

.segment "SLED"
SledStart:
    .res $5000, $EA             ; 40960 cycles, more than any console's frame
    jmp SledOverrun

.segment "CODE"

.proc RunChecks
    ; --- frame lengths ---------------------------------------------------------------------
    lda #0
    sta count
    SET_HOOK nmiHook, SledNmi
    jsr WaitVblank
    lda #CTRL_NMI
    sta PPUCTRL
    ldx #$FF
    txs
    jmp SledStart
.endproc

; Notes the return address (the NOP the NMI came before) and restarts the sled. Every path up to
; the restart takes the same cycles (SLED_ENTRY_CYCLES counts them).
.proc SledNmi
    ldy count                   ; 3
    tsx                         ; 2
    lda $0102,x                 ; 4  the return address's low byte
    sta retLo,y                 ; 5
    lda $0103,x                 ; 4
    sta retHi,y                 ; 5
    iny                         ; 2
    sty count                   ; 3
    cpy #FRAMES                 ; 2
    beq SledDone                ; 2
    ldx #$FF                    ; 2
    txs                         ; 2
    jmp SledStart               ; 3
.endproc

.proc SledOverrun
    jmp Fail                    ; check 1: the frame outlasted the sled
.endproc

.proc SledDone
    lda #0
    sta PPUCTRL
    ldx #$FF
    txs
    ; Frame n = SLED_ENTRY_CYCLES + 2 * (NOPs run before NMI n), for n = 1 to FRAMES-1.
    ldx #1
    ldy #0
frame:
    lda retHi,x
    sec
    sbc #>SledStart
    sta high
    lda retLo,x
    asl a
    rol high
    clc
    adc #SLED_ENTRY_CYCLES
    sta RESULTS,y
    lda high
    adc #0
    sta RESULTS + 1,y
    iny
    iny
    inx
    cpx #FRAMES
    bne frame
    jmp VblankLengths
.endproc
.assert <SledStart = 0, error, "the sled must start a page"

; --- vertical blank lengths --------------------------------------------------------------
; Sprite 0 over the opaque background sets its flag every frame; from each NMI the handler polls
; $2002 until the flag drops.
.proc VblankLengths
    ldx #0
    lda #$FF
:   sta OAM_PAGE * $100,x
    inx
    bne :-
    lda #$40                    ; sprite 0: line $41, tile 0, x $80
    sta OAM_PAGE * $100
    lda #0
    sta OAM_PAGE * $100 + 1
    sta OAM_PAGE * $100 + 2
    lda #$80
    sta OAM_PAGE * $100 + 3
    jsr WaitVblank
    lda #0
    sta OAMADDR
    lda #OAM_PAGE
    sta OAMDMA
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    sta count
    SET_HOOK nmiHook, VblankNmi
    lda #CTRL_NMI | CTRL_BG_1000
    sta PPUCTRL
    lda #$1E                    ; background and sprites, the left column too
    sta PPUMASK
:   lda count
    cmp #VBLANKS
    bne :-
    lda #0
    sta PPUCTRL
    sta PPUMASK
    PASS
.endproc

; 19 cycles from the NMI to the first poll; a turn takes 11 cycles, 15 when X wraps; the flag is
; read in the poll's fourth cycle.
.proc VblankNmi
    pha                         ; 3
    ldx #0                      ; 2
    ldy #0                      ; 2
poll:
    bit PPUSTATUS               ; 4
    bvc done                    ; 2
    inx                         ; 2
    bne poll                    ; 3
    iny
    jmp poll
done:
    lda count
    asl a
    sta high
    txa
    ldx high
    sta RESULTS + $10,x
    tya
    sta RESULTS + $11,x
    inc count
    pla
    rti
.endproc
