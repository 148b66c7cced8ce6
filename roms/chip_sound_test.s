; chip_sound_test: mapper 0, 16 KB program, 8 KB character ROM. Plays known tones on the
; sound chip in fixed frame windows (frames as counted by the NMI handler) and shows nothing:
;   frame  10  pulse 1, period $0FD (440.4 Hz), 50 % duty, constant volume 15
;   frame  40  all off
;   frame  50  triangle, period $0FD (220.2 Hz), held on by its control flag
;   frame  80  all off
;   frame  90  noise, long mode, period index 4, constant volume 15
;   frame 120  all off
;   frame 130  pulse 2, period $0FD, 50 % duty, envelope decay with divider period 7: from 15
;              down one step every 8 quarter frames, silent about 30 frames later
;   frame 170  all off
;   frame 180  pulse 1 from period $400 (109.2 Hz), sweeping upward: every 8 half frames the
;              period drops by period / 8 + 1
;   frame 210  all off, silent from then on
; The 4-step sequencer runs throughout ($4017 = $40 at boot).

.include "nes.inc"

INES_HEADER 1, 1, 0, 0

.segment "PRGDATA"
    PRG_DATA_UNITS 0, 1
.segment "LASTID"
    .byte 1

.segment "CODE"
.include "common.inc"

writesLeft = rowCount

Reset:
    RESET_START
    lda #$40
    sta $4017
    lda #<Events
    sta ptr
    lda #>Events
    sta ptr + 1
    lda #CTRL_NMI
    sta PPUCTRL

; Each frame, play every event whose frame has come.
MainLoop:
    jsr WaitFrame
NextEvent:
    ldy #0
    lda (ptr), y
    cmp frame
    bne MainLoop
    iny
    lda (ptr), y
    sta writesLeft
@write:
    iny
    lda (ptr), y                ; register, as the offset from $4000
    tax
    iny
    lda (ptr), y
    sta $4000, x
    dec writesLeft
    bne @write
    iny                         ; past the event
    tya
    clc
    adc ptr
    sta ptr
    bcc NextEvent
    inc ptr + 1
    jmp NextEvent

.segment "RODATA"
; Events: frame, number of writes, then (register - $4000, value) pairs. The last one's frame
; is never reached within the test runs.
Events:
    .byte 10, 5,  $15, $0F,  $00, $BF,  $01, $00,  $02, $FD,  $03, $08
    .byte 40, 1,  $15, $00
    .byte 50, 4,  $15, $04,  $08, $FF,  $0A, $FD,  $0B, $08
    .byte 80, 1,  $15, $00
    .byte 90, 4,  $15, $08,  $0C, $3F,  $0E, $04,  $0F, $08
    .byte 120, 1, $15, $00
    .byte 130, 5, $15, $02,  $04, $87,  $05, $00,  $06, $FD,  $07, $08
    .byte 170, 1, $15, $00
    .byte 180, 5, $15, $01,  $00, $BF,  $01, $FB,  $02, $00,  $03, $04
    .byte 210, 1, $15, $00
    .byte 255, 1, $15, $00

.segment "VECTORS"
    .word CountFrame, Reset, IgnoreIrq

.segment "CHARS"
    CHR_UNITS 0, 1
