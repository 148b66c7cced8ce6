; mirror_loop_test: mapper 0 with a single 16 KB program bank, so $C000-$FFFF shows the same
; bytes as $8000-$BFFF. The main loop, entered at $8100, calls Where, which reads its own
; return address and tells whether it was called from the $C000 copy. Y counts passes down;
; once it is zero the pass jumps into the loop's tail in the $C000 copy, whose next call leaves
; the loop and counts a round. The NMI handler shows the rounds of the last frame on name-table
; row 4 (eight cells, bit 7 first, and two hex digits). The pass through the jump ends with the
; same registers at the same byte as the passes before it, only at $C100 instead of $8100: a
; run loop that took the two for one place would skip passes there and change the count.

.include "nes.inc"

INES_HEADER 1, 1, 0, $00

rounds = $10                    ; rounds of the loop in this frame
shown  = $11                    ; rounds of the last frame

.segment "CODE"
.include "common.inc"

Reset:
    RESET_START
    BLANK_PICTURE
    lda #CTRL_NMI
    sta PPUCTRL
    lda #MASK_SHOW
    sta PPUMASK
    ldy #2
    jmp Loop

; Carry set when the caller runs in the $C000 copy.
Where:
    tsx
    lda $0102, x                ; the high byte of the return address
    cmp #$C0
    rts

Nmi:
    pha
    txa
    pha
    tya
    pha
    lda rounds
    sta shown
    lda #0
    sta rounds
    inc frame
    lda shown
    ldx #4
    jsr ShowByte
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #CTRL_NMI
    sta PPUCTRL
    pla
    tay
    pla
    tax
    pla
    rti

.segment "LOOP"
Loop:                           ; $8100
    jsr Where
    bcs Leave
    tya
    beq Switch
    dey
Tail:
    lda #0
    clc
    clv
    bvc Loop
Switch:
    jmp Tail + $4000            ; the same tail in the $C000 copy
Leave:
    inc rounds
    ldx #3                      ; a short delay loop between the rounds
:   dex
    bne :-
    ldy #2
    jmp Loop                    ; back into the $8000 copy

.segment "VECTORS"
    .word Nmi, Reset, IgnoreIrq

.segment "CHARS"
    CHR_UNITS 0, 8
