; The unofficial stores SHA (absolute,Y and (indirect),Y), SHX, SHY and TAS: each stores a
; register (SHA and TAS: A AND X) ANDed with the base address's high byte plus one. When the
; index carries into the high byte, the store lands where that same value is the high byte.
; Bases in work RAM ($6C00, $7E00, $7EF0) give values with many bits to check. Checks, in order:
;   1-7   no carry: SHX, SHX at another base, SHY, SHY at another base, SHA abs,Y,
;         SHA (zp),Y, TAS (and 8: TAS left A AND X in S)
;   9-21  carry: the value at the address its own high byte names, the carried address left
;         alone: SHX (9, 10), SHX with bits above the mask (11, 12), SHY (13, 14),
;         SHA abs,Y (15, 16), SHA (zp),Y (17, 18), TAS (19 S, 20, 21)
.include "console_check.inc"

OP_SHA_ABSY = $9F
OP_SHA_INDY = $93
OP_SHX_ABSY = $9E
OP_SHY_ABSX = $9C
OP_TAS_ABSY = $9B
pointer     = $50               ; 2 bytes, for SHA (zp),Y

; An instruction with an absolute operand, by its opcode (ca65's 6502 has no names for these).
.macro ABSOLUTE opcode, address
    .byte opcode
    .word address
.endmacro

.macro CLEAR address
    lda #0
    sta address
.endmacro

.macro EXPECT_AT address, expected
    lda address
    EXPECT expected
.endmacro

.macro POINT_AT address
    lda #<address
    sta pointer
    lda #>address
    sta pointer + 1
.endmacro

; TAS at `base` with A, X and Y as set; leaves the S it made in A and puts S back.
.macro TAS_AT base
    stx value
    tsx
    stx savedS
    ldx value
    ABSOLUTE OP_TAS_ABSY, base
    tsx
    txa
    ldx savedS
    txs
.endmacro

.segment "CODE"

.proc RunChecks
    ; --- no carry: reg AND (high byte + 1) at base + index ---------------------------------
    CLEAR $7E05
    ldx #$F5
    ldy #$05
    ABSOLUTE OP_SHX_ABSY, $7E00
    EXPECT_AT $7E05, $75        ; 1: $F5 & $7F

    CLEAR $6C80
    ldx #$FF
    ldy #$80
    ABSOLUTE OP_SHX_ABSY, $6C00
    EXPECT_AT $6C80, $6D        ; 2: $FF & $6D

    CLEAR $7E07
    ldy #$5A
    ldx #$07
    ABSOLUTE OP_SHY_ABSX, $7E00
    EXPECT_AT $7E07, $5A        ; 3

    CLEAR $6C33
    ldy #$FF
    ldx #$33
    ABSOLUTE OP_SHY_ABSX, $6C00
    EXPECT_AT $6C33, $6D        ; 4

    CLEAR $7E09
    lda #$F3
    ldx #$3F
    ldy #$09
    ABSOLUTE OP_SHA_ABSY, $7E00
    EXPECT_AT $7E09, $33        ; 5: $F3 & $3F & $7F

    CLEAR $7E0B
    POINT_AT $7E00
    lda #$CF
    ldx #$7C
    ldy #$0B
    .byte OP_SHA_INDY, pointer
    EXPECT_AT $7E0B, $4C        ; 6: $CF & $7C & $7F

    CLEAR $7E0D
    lda #$EE
    ldx #$77
    ldy #$0D
    TAS_AT $7E00
    pha
    EXPECT_AT $7E0D, $66        ; 7: S = $EE & $77 = $66, stored & $7F
    pla
    EXPECT $66                  ; 8

    ; --- carry: the value is also the high byte of where it lands ----------------------------
    CLEAR $6A10
    CLEAR $7F10
    ldx #$6A
    ldy #$20
    ABSOLUTE OP_SHX_ABSY, $7EF0
    EXPECT_AT $6A10, $6A        ; 9
    EXPECT_AT $7F10, 0          ; 10

    CLEAR $7A10
    CLEAR $7F10
    ldx #$FA
    ldy #$20
    ABSOLUTE OP_SHX_ABSY, $7EF0
    EXPECT_AT $7A10, $7A        ; 11: $FA & $7F
    EXPECT_AT $7F10, 0          ; 12

    CLEAR $6520
    CLEAR $7F20
    ldy #$65
    ldx #$30
    ABSOLUTE OP_SHY_ABSX, $7EF0
    EXPECT_AT $6520, $65        ; 13
    EXPECT_AT $7F20, 0          ; 14

    CLEAR $6330
    CLEAR $7F30
    lda #$FF
    ldx #$63
    ldy #$40
    ABSOLUTE OP_SHA_ABSY, $7EF0
    EXPECT_AT $6330, $63        ; 15
    EXPECT_AT $7F30, 0          ; 16

    CLEAR $6140
    CLEAR $7F40
    POINT_AT $7EF0
    lda #$61
    ldx #$FF
    ldy #$50
    .byte OP_SHA_INDY, pointer
    EXPECT_AT $6140, $61        ; 17
    EXPECT_AT $7F40, 0          ; 18

    CLEAR $6750
    CLEAR $7F50
    lda #$67
    ldx #$FF
    ldy #$60
    TAS_AT $7EF0
    EXPECT $67                  ; 19
    EXPECT_AT $6750, $67        ; 20
    EXPECT_AT $7F50, 0          ; 21
    rts
.endproc
