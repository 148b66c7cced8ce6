; The sound unit's two interrupt flags in $4015.
; The frame counter's (bit 6), in the 4-step sequence:
;   1      the flag comes within about four frames of a $4017 write (else the poll gives up)
;   $6010  thirteen timings of the flag after a $4017 write of $00, as polling-loop turns: each
;          run starts its poll 2 to 14 cycles later, so between them they see the flag's first
;          cycle (the test turns them into cycles and checks them)
;   2-3    a $4015 read returns the flag set and clears it
;   4-5    with IRQs enabled the processor takes one interrupt and its handler sees the flag
;   6      the inhibit bit written while the flag is set clears it
;   7      with the inhibit bit no flag comes
;   8-9    the 5-step sequence sets no flag and takes no interrupt
; The sample channel's (bit 7), a 17-byte sample at the fastest rate with its IRQ enabled:
;   10-11  while it plays: bytes remain (bit 4), no flag
;   12-13  at its end: the flag, no bytes left
;   14     a $4015 read leaves the flag alone
;   15     a $4010 write with the IRQ off clears it
;   16-17  played again, the flag returns; a $4015 write clears it
;   18-19  a looping sample never sets the flag and keeps playing
.include "console_check.inc"

RUNS       = 13
irqCount   = $40
irqStatus  = $41

STATUS_FRAME  = $40
STATUS_SAMPLE = $80
STATUS_BYTES  = $10

; Waits about `units` times 1290 cycles.
.macro WAIT units
    lda #units
    jsr WaitUnits
.endmacro

.macro STATUS_AND bits
    lda $4015
    and #bits
.endmacro

SAMPLE_ADDRESS = $F000         ; where details.cfg puts the SAMPLE segment
.segment "SAMPLE"
Sample:
    .res 17, $55
.assert Sample = SAMPLE_ADDRESS, lderror, "the sample is not where $4012 points"

.segment "CODE"

.proc RunChecks
    SET_HOOK irqHook, IrqHandler

    ; --- when the frame flag comes ---------------------------------------------------------
.repeat ::RUNS, run
    bit $4015                   ; the flag is set three cycles running: a read in the first leaves it
    lda #0
    sta $4017                   ; the write is this instruction's last cycle
    DELAY run + 2
    jsr PollFrameFlag           ; its first read: the delay plus 14 cycles after the write
    txa
    sta RESULTS + 2 * run
    tya
    sta RESULTS + 2 * run + 1
.endrepeat
    inc check

    ; --- cleared by a $4015 read, the interrupt --------------------------------------------
    lda #0
    sta $4017
    WAIT 24
    STATUS_AND STATUS_FRAME
    EXPECT STATUS_FRAME         ; 2
    STATUS_AND STATUS_FRAME
    EXPECT 0                    ; 3

    lda #0
    sta irqCount
    sta irqStatus
    sta $4017
    cli
    WAIT 24
    sei
    lda irqCount
    EXPECT 1                    ; 4
    lda irqStatus
    and #STATUS_FRAME
    EXPECT STATUS_FRAME         ; 5

    ; --- the inhibit bit and the 5-step sequence -------------------------------------------
    lda #0
    sta $4017
    WAIT 24
    lda #$40
    sta $4017
    STATUS_AND STATUS_FRAME
    EXPECT 0                    ; 6

    lda #$40
    sta $4017
    WAIT 48
    STATUS_AND STATUS_FRAME
    EXPECT 0                    ; 7

    lda #0
    sta irqCount
    lda #$80
    sta $4017
    cli
    WAIT 48
    sei
    STATUS_AND STATUS_FRAME
    EXPECT 0                    ; 8
    lda irqCount
    EXPECT 0                    ; 9

    ; --- the sample channel ----------------------------------------------------------------
    lda #$40                    ; no frame flag from here on
    sta $4017
    jsr StartSample
    STATUS_AND STATUS_BYTES | STATUS_SAMPLE
    EXPECT STATUS_BYTES         ; 10
    WAIT 1
    STATUS_AND STATUS_BYTES | STATUS_SAMPLE
    EXPECT STATUS_BYTES         ; 11
    WAIT 10
    STATUS_AND STATUS_SAMPLE
    EXPECT STATUS_SAMPLE        ; 12
    STATUS_AND STATUS_BYTES
    EXPECT 0                    ; 13
    STATUS_AND STATUS_SAMPLE
    EXPECT STATUS_SAMPLE        ; 14
    lda #$0F
    sta $4010
    STATUS_AND STATUS_SAMPLE
    EXPECT 0                    ; 15

    jsr StartSample
    WAIT 10
    STATUS_AND STATUS_SAMPLE
    EXPECT STATUS_SAMPLE        ; 16
    lda #0
    sta $4015
    STATUS_AND STATUS_SAMPLE
    EXPECT 0                    ; 17

    lda #$CF                    ; IRQ on, looping
    sta $4010
    lda #$10
    sta $4015
    WAIT 20
    STATUS_AND STATUS_SAMPLE
    EXPECT 0                    ; 18
    STATUS_AND STATUS_BYTES
    EXPECT STATUS_BYTES         ; 19
    lda #0
    sta $4015
    rts
.endproc

; Plays Sample once at the fastest rate (54 cycles a bit) with its IRQ enabled.
.proc StartSample
    lda #$8F
    sta $4010
    lda #(SAMPLE_ADDRESS - $C000) / 64
    sta $4012
    lda #(17 - 1) / 16
    sta $4013
    lda #$10
    sta $4015
    rts
.endproc

; Polls $4015 until the frame flag shows (the read clears it); Y:X = the turns before. The
; first read is in the 8th cycle from the JSR's end; a turn takes 13 cycles, 19 when X wraps.
.proc PollFrameFlag
    ldx #0                      ; 2
    ldy #0                      ; 2
poll:
    lda $4015                   ; 4
    and #STATUS_FRAME           ; 2
    bne seen                    ; 2
    inx                         ; 2
    bne poll                    ; 3
    iny
    cpy #$20                    ; about 110000 cycles: no flag
    bne poll
    jmp Fail
seen:
    rts
.endproc

.proc WaitUnits
    ldy #0
:   dey
    bne :-
    sec
    sbc #1
    bne WaitUnits
    rts
.endproc

.proc IrqHandler
    pha
    lda $4015                   ; acknowledges the frame interrupt
    sta irqStatus
    inc irqCount
    pla
    rti
.endproc
