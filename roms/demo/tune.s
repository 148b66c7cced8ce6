; Zorbel demo: the tune "Cave Lights" and the sound effects.
;
; Eight bars in A minor at about 100 beats a minute, looping: a bright
; melody over a bass that jumps octaves on every beat.

EIGHTH = 9                  ; frames

; One note of the tune: a pitch (or 0 for a rest) and a length in eighths.
.macro PLAY note, eighths
    .byte note, (eighths) * EIGHTH
.endmacro

.segment "RODATA"

TuneMelody:
    PLAY N_E5, 1
    PLAY 0,    1
    PLAY N_E5, 1
    PLAY N_G5, 1
    PLAY N_A5, 2
    PLAY N_G5, 1
    PLAY N_E5, 1            ; bar 1
    PLAY N_D5, 2
    PLAY N_C5, 1
    PLAY N_D5, 1
    PLAY N_E5, 3
    PLAY 0,    1            ; bar 2
    PLAY N_C5, 1
    PLAY 0,    1
    PLAY N_C5, 1
    PLAY N_E5, 1
    PLAY N_G5, 2
    PLAY N_E5, 1
    PLAY N_C5, 1            ; bar 3
    PLAY N_D5, 2
    PLAY N_B4, 1
    PLAY N_C5, 1
    PLAY N_A4, 3
    PLAY 0,    1            ; bar 4
    PLAY N_A4, 1
    PLAY N_C5, 1
    PLAY N_E5, 1
    PLAY N_A5, 1
    PLAY N_G5, 2
    PLAY N_E5, 2            ; bar 5
    PLAY N_F5, 2
    PLAY N_E5, 1
    PLAY N_D5, 1
    PLAY N_E5, 3
    PLAY 0,    1            ; bar 6
    PLAY N_C5, 1
    PLAY N_D5, 1
    PLAY N_E5, 1
    PLAY N_G5, 1
    PLAY N_A5, 2
    PLAY N_C6, 2            ; bar 7
    PLAY N_B5, 2
    PLAY N_G5, 1
    PLAY N_E5, 1
    PLAY N_A5, 3
    PLAY 0,    1            ; bar 8
    .byte END_LOOP

TuneBass:
    PLAY N_A2, 2
    PLAY N_A3, 2
    PLAY N_A2, 2
    PLAY N_A3, 2            ; A minor
    PLAY N_G2, 2
    PLAY N_G3, 2
    PLAY N_G2, 2
    PLAY N_G3, 2            ; G
    PLAY N_F2, 2
    PLAY N_F3, 2
    PLAY N_F2, 2
    PLAY N_F3, 2            ; F
    PLAY N_E2, 2
    PLAY N_E3, 2
    PLAY N_E2, 2
    PLAY N_GS2, 2           ; E
    PLAY N_A2, 2
    PLAY N_A3, 2
    PLAY N_A2, 2
    PLAY N_A3, 2            ; A minor
    PLAY N_D3, 2
    PLAY N_D2, 2
    PLAY N_D3, 2
    PLAY N_F3, 2            ; D minor
    PLAY N_C3, 2
    PLAY N_G2, 2
    PLAY N_C3, 2
    PLAY N_E3, 2            ; C
    PLAY N_E2, 2
    PLAY N_B2, 2
    PLAY N_E2, 2
    PLAY N_GS2, 2           ; E
    .byte END_LOOP

; Effects: (note, frames) pairs, ended by a pair with 0 frames.
SfxStart:                   ; pulse 2: a rising call to go
    .byte N_C5, 4, N_E5, 4, N_G5, 4, N_C6, 10, 0, 0
SfxGem:                     ; pulse 2: a bright two-step chime
    .byte N_B5, 3, N_E6, 3, N_B6, 6, 0, 0
SfxCrash:                   ; noise: a falling rumble
    .byte N_C4, 3, N_A3, 3, N_F3, 3, N_D3, 4, N_A2, 8, 0, 0
SfxOver:                    ; pulse 2: three falling notes
    .byte N_G4, 10, N_E4, 10, N_C4, 20, 0, 0
