; dmc_abort_test: mapper 0, 16 KB program, 8 KB character ROM. Measures how many cycles the
; sample channel's DMA takes from the processor around $4015 writes, and checks its
; bytes-remaining flag ($4015 bit 4). Verdict at $6000 (board_test.inc); the measured
; thresholds go to $6010-$6015 (no sample, one byte, 17 bytes, 17 bytes stopped, 17 bytes with
; a write on the load's first halt, 17 bytes stopped by that write).
;
; The clock: the frame sequencer, which DMA does not stop. A measurement writes $4017 (the
; four-step sequence restarts), runs an exact delay and reads $4015 once: the frame flag shows
; if the read came late enough. A slide of CMP #$C9 bytes entered at offset i shortens the delay
; by i cycles; a binary search finds the largest i at which the flag still shows. Every cycle a
; DMA takes moves the read later, so the threshold grows by the cycles taken.
; A sprite DMA before each measurement ends on a put cycle, so every measurement starts at the
; same point of the get/put alternation, and the load after a $4015 write comes at a known cycle.
;
; Not checked: a stop written on the cycle a fetch first tries to halt the processor. The
; console's stop lands a little later and the fetch may still take a cycle or two without
; reading; the console model stops it at once (0 cycles). What a console shows is left at $6015.

.include "boards/board_test.inc"

BOARD_HEADER 1, 1, 0, 0

.segment "CHARS"
    .res $2000, 0

; zero page (above board_test.inc's)
slideAt  = $30                  ; 2 bytes: where the slide is entered
first    = $32                  ; the $4015 value written 4 cycles after the $4017 write
second   = $33                  ; and the one written 4 or 27 cycles after that
soon     = $36                  ; nonzero: `second` 4 cycles after `first`, else 27
low      = $34                  ; the search: the flag shows at `low`...
high     = $35                  ; ...and not at `high`
SPRITES  = $02                  ; the page sprite DMA copies

SLIDE    = 128                  ; entries of the slide
OUTER    = 24                   ; the delay loop: OUTER * (5 * INNER + 6) - 1 cycles
INNER    = 246

.segment "CODE"

; Delays of an exact number of cycles (at least 2): NOPs and one zero-page BIT of 3.
.macro DELAY cycles
    .if cycles .mod 2
        .repeat (cycles - 3) / 2
            nop
        .endrepeat
        bit value
    .else
        .repeat cycles / 2
            nop
        .endrepeat
    .endif
.endmacro

; A sprite DMA ends on a put cycle, so the processor goes on with a get cycle: from there the
; $4017 write (cycle W) is on a get cycle too, 15 cycles later, in every measurement. Leaves
; `first` in A and `second` in Y.
.macro SYNCED_START
    lda #SPRITES
    sta OAMDMA
    lda first                   ; 3
    ldy second                  ; 3
    bit value                   ; 3
    ldx #$00                    ; 2
    stx $4017                   ; 4, writing on the 15th: cycle W, the four-step sequence starts
.endmacro

Reset:
    BOARD_START
    lda #$0F
    sta $4010                   ; fastest rate (54 cycles a bit), no interrupt, no loop
    lda #0
    sta $4012                   ; samples from $C000
    lda #1
    sta check
    lda #0
    sta soon

    ; No sample: the base every other threshold is measured from.
    lda #$00
    sta $4013
    ldx #$00
    ldy #$00
    jsr Threshold
    sta RESULTS
    ; 1: a one-byte sample into an empty buffer: its load halts the processor on the get
    ; cycle W + 8, a dummy cycle, its get at W + 10: 3 cycles.
    ldx #$10
    ldy #$00
    jsr Threshold
    sta RESULTS + 1
    sec
    sbc RESULTS
    EXPECT 3
    ; 2: seventeen bytes, with $4015 written with bit 4 set again while they play (no restart):
    ; the load and sixteen refills of 4 cycles each (halted on a put cycle in a loop without
    ; writes; 3 if a refill's halt met the $4015 write and came a cycle later, on a get).
    lda #$01
    sta $4013
    ldx #$10
    ldy #$10
    jsr Threshold
    sta RESULTS + 2
    sec
    sbc RESULTS + 1
    cmp #64
    beq :+
    cmp #63
    beq :+
    jmp Fail
:   inc check
    ; 3: the sample ended by itself: its flag fell without a write.
    lda $4015
    and #$10
    EXPECT $00
    ; 4: seventeen bytes stopped by a $4015 write 27 cycles after the start, once the load is
    ; done: no refill follows it (at most one came before it, if the output unit happened to
    ; take the loaded byte at once), instead of sixteen.
    ldx #$10
    ldy #$00
    jsr Threshold
    sta RESULTS + 3
    sec
    sbc RESULTS + 1
    cmp #5
    bcc :+
    jmp Fail
:   inc check
    ; 5: seventeen bytes with $4015 written again (bit 4 set, no restart) at W + 8: the load's
    ; halt fails on the write and comes at W + 9, a put: halt, dummy, alignment, get: 4 cycles,
    ; then the sixteen refills.
    inc soon
    ldx #$10
    ldy #$10
    jsr Threshold
    sta RESULTS + 4
    sec
    sbc RESULTS
    EXPECT 4 + 16 * 4
    ; Not checked: the sample stopped by the write at W + 8, on the load's first halt. The
    ; cycles taken go to $6015 (counted from the base at $6010).
    ldx #$10
    ldy #$00
    jsr Threshold
    sta RESULTS + 5
    ; 6, 7: the flag while a sample plays, and once $4015 has stopped it.
    lda #$10
    sta $4015
    DELAY 20
    lda $4015
    and #$10
    EXPECT $10
    lda #$00
    sta $4015
    DELAY 20
    lda $4015
    and #$10
    EXPECT $00
    PASS

; A = the threshold with X written to $4015 just after the sequencer restarts and Y 4 cycles
; later if `soon`, else 27.
.proc Threshold
    stx first
    sty second
    lda #0
    sta low
    lda #SLIDE
    sta high
next:
    lda low
    clc
    adc high
    ror a                       ; (low + high) / 2
    cmp low
    beq done
    pha
    jsr Measure
    beq notSeen
    pla
    sta low
    jmp next
notSeen:
    pla
    sta high
    jmp next
done:
    lda low
    rts
.endproc

; Z clear if the frame flag showed with the slide entered at offset A.
.proc Measure
    clc
    adc #<Slide
    sta slideAt
    lda #>Slide
    adc #0
    sta slideAt + 1
    lda #$40
    sta $4017                   ; the frame flag cleared, the sequence stopped
    lda soon
    bne Soon
    SYNCED_START
    sta $4015                   ; W + 4
    DELAY 23
    sty $4015                   ; W + 31
    jmp Wait
Soon:
    SYNCED_START
    sta $4015                   ; W + 4: a load's first halt is tried at W + 8
    sty $4015                   ; W + 8
    DELAY 23
    jmp Wait
.endproc

; The rest of a measurement's delay, from W + 31.
.proc Wait
    ldx #OUTER
outer:
    ldy #INNER
inner:
    dey
    bne inner
    dex
    bne outer
    DELAY 13
    jmp (slideAt)
.endproc

; Entered at offset i, the slide takes SLIDE + 3 - i cycles: pairs of $C9 are CMP #$C9 (2
; cycles), and the last $C9 either pairs with $C5 (CMP #$C5, then $EA: NOP) or $C5 $EA is
; CMP $EA (3 cycles).
Slide:
    .res SLIDE, $C9
    .byte $C5, $EA
    lda $4015
    and #$40
    rts

BOARD_ROUTINES

Nmi:
Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
