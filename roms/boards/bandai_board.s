; Bandai FCG boards: banks, mirroring, the interrupt counter and the serial EEPROM or RAM.
; Assembled per board:
;   (default) mapper 16 submapper 5, LZ93D50 at $8000 with a 24C02 (NES 2.0: 256 bytes of
;             battery-backed RAM; iNES 1.0: the battery bit), the counter loaded from its latch
;   -D FCG    mapper 16 submapper 4, FCG-1/2 at $6000: the counter written directly, no EEPROM
;   -D X24C01 mapper 159: the LZ93D50 with a 128-byte X24C01 (bits least significant first)
;   -D RAM153 mapper 153: 8 KB of battery-backed RAM at $6000 and the 256 KiB program half
; The iNES 1.0 images are mapper 16 submapper 0 (both chips' ranges) for the first two.
; EEPROM boards first copy four bytes from EEPROM address $10 to $0300-$0303 (a test reads them
; to see what a battery file brought), then write four others there and read them back; halfway
; through the write the cartridge waits some frames with STAGE = 1, for a test to take a state.
.include "board_check.inc"

.ifdef RAM153
    MAPPER = 153
    BANKS8K = 64
.elseif .defined(X24C01)
    MAPPER = 159
    BANKS8K = 16
.else
    MAPPER = 16
    BANKS8K = 16
.endif
.ifdef FCG
    SUBMAPPER = 4
    REG = $6000
.else
    SUBMAPPER = 5
    REG = $8000
.endif
.ifdef RAM153
    BOARD_HEADER MAPPER, 0, BANKS8K / 2, 0, 0, 7, 7, $02
.elseif .defined(X24C01)
    BOARD_HEADER MAPPER, 0, BANKS8K / 2, 16, 0, 1, 0, $02
.elseif .defined(FCG)
    BOARD_HEADER MAPPER, SUBMAPPER, BANKS8K / 2, 16, 0, 0, 0, $00
.else
    BOARD_HEADER MAPPER, SUBMAPPER, BANKS8K / 2, 16, 0, 2, 0, $02
.endif
PRG_BANKS BANKS8K - 1
.ifndef RAM153
    CHR_BANKS 128
.endif

OPEN_BUS_6123 = $61            ; nothing answers: the address's high byte stays on the bus
IRQ_FLAG  = $40
COUNT     = $41
BYTE      = $42
ACKS      = $43                ; acknowledge bits seen, one a byte (0 = acknowledged)
INDEX     = $44
TARGET    = $45
SAVED     = $0300              ; what the EEPROM held at $10-$13 when the cartridge started
SEEN      = $0310              ; what it reads back
ROUTINE   = $0400              ; 153: the half switch runs from work RAM

EEPROM_AT = $10

.segment "CODE"

; --- The interrupt counter ------------------------------------------------------------------

Irq:
    pha
    lda #1
    sta IRQ_FLAG
    lda #0
    sta REG + $0A              ; acknowledge and stop
    pla
    rti

; Counts 13-cycle rounds until the interrupt has come; COUNT = the rounds (255: none came).
.proc WaitIrq
    lda #0
    sta COUNT
    cli
Wait:
    inc COUNT                  ; 5
    beq Late                   ; 2
    lda IRQ_FLAG               ; 3
    beq Wait                   ; 3
Late:
    sei
    lda COUNT
    rts
.endproc

; Fails with `code` unless lo <= A < hi.
.macro EXPECT_RANGE lo, hi, code
.local bad, ok
    cmp #lo
    bcc bad
    cmp #hi
    bcc ok
bad:
    lda #code
    jmp Finish
ok:
.endmacro

; --- The EEPROM's lines through $800D: bit 5 SCL, bit 6 SDA, bit 7 SDA let go --------------

.ifndef FCG
.ifndef RAM153
.proc Start                    ; SDA falls while SCL is high
    lda #$40
    sta $800D
    lda #$60
    sta $800D
    lda #$20
    sta $800D
    lda #$00
    sta $800D
    rts
.endproc

.proc Stop                     ; SDA rises while SCL is high
    lda #$00
    sta $800D
    lda #$20
    sta $800D
    lda #$60
    sta $800D
    lda #$40
    sta $800D
    rts
.endproc

; Sends A (most significant bit first on the 24C02, least first on the X24C01), then clocks
; the chip's acknowledge: its bit is shifted into ACKS (0 = acknowledged).
.proc SendByte
    sta BYTE
    ldx #8
NextBit:
.ifdef X24C01
    lsr BYTE
.else
    asl BYTE
.endif
    lda #$00
    bcc :+
    lda #$40
:   sta $800D                  ; data while the clock is low
    ora #$20
    sta $800D                  ; clock high
    and #$40
    sta $800D                  ; clock low
    dex
    bne NextBit
    lda #$80                   ; let go of SDA for the acknowledge
    sta $800D
    lda #$A0
    sta $800D
    lda $6000
    and #$10
    cmp #$10                   ; carry = not acknowledged
    rol ACKS
    lda #$80
    sta $800D
    rts
.endproc

; Receives a byte into A; the carry says whether to acknowledge it (set: acknowledge).
.proc ReadByte
    php
    lda #0
    sta BYTE
    ldx #8
NextBit:
    lda #$80
    sta $800D
    lda #$A0                   ; clock high, SDA let go
    sta $800D
    lda $6000
    and #$10
    cmp #$10                   ; carry = the bit
.ifdef X24C01
    ror BYTE
.else
    rol BYTE
.endif
    lda #$80
    sta $800D
    dex
    bne NextBit
    plp
    lda #$40                   ; no acknowledge: SDA stays high
    bcc :+
    lda #$00                   ; acknowledge: SDA low
:   sta $800D
    ora #$20
    sta $800D
    and #$40
    sta $800D
    lda BYTE
    rts
.endproc

; Reads four bytes from EEPROM_AT into SAVED (Y = 0) or SEEN (Y = 1).
.proc ReadFour
    sty TARGET
    jsr Start
.ifdef X24C01
    lda #EEPROM_AT | $80       ; the address and the read bit
    jsr SendByte
.else
    lda #$A0                   ; write: the word address
    jsr SendByte
    lda #EEPROM_AT
    jsr SendByte
    jsr Start                  ; repeated start, read
    lda #$A1
    jsr SendByte
.endif
    lda #0
    sta INDEX
Next:
    lda INDEX
    cmp #3                     ; carry set for the last byte
    lda #0
    rol
    eor #1
    lsr                        ; carry: acknowledge all but the last
    jsr ReadByte
    ldx INDEX
    ldy TARGET
    bne :+
    sta SAVED, x
    jmp :++
:   sta SEEN, x
:   inc INDEX
    lda INDEX
    cmp #4
    bne Next
    jmp Stop
.endproc

Pattern:
    .byte $5A, $A5, $3C, $C3
.endif
.endif

; --- The checks -----------------------------------------------------------------------------

.proc RunChecks
.ifndef FCG
.ifndef RAM153
    ldy #0
    jsr ReadFour               ; what the battery kept
.endif
.endif
    ; The program bank at $8000, the last at $C000.
    lda #3
    sta REG + 8
    lda $8000
    EXPECT 6, 1
    lda $C000
.ifdef RAM153
    EXPECT 30, 2               ; the last 16 KB of the first half
.else
    EXPECT BANKS8K - 2, 2
.endif
.ifdef NES20
.ifdef FCG
    lda #1                     ; the LZ93D50's range is not the FCG's
    sta $8008
    lda $8000
    EXPECT 6, 3
.else
    lda #1                     ; nor the other way round
    sta $6008
    lda $8000
    EXPECT 6, 3
.endif
.endif

.ifndef RAM153
    ; Character banks.
    ldx #7
:   txa
    asl
    asl
    asl
    ora #5
    sta REG, x                 ; window k: bank 8k + 5
    dex
    bpl :-
    PPU_READ $0000
    EXPECT 5, 4
    PPU_READ $1C00
    EXPECT 61, 5
.endif

    ; Mirroring: vertical, horizontal, one screen.
    lda #0
    sta REG + 9
    PPU_WRITE $2000, $11
    PPU_READ $2800
    EXPECT $11, 6
    lda #1
    sta REG + 9
    PPU_WRITE $2000, $22
    PPU_READ $2400
    EXPECT $22, 7
    lda #2
    sta REG + 9
    PPU_WRITE $2C00, $33
    PPU_READ $2000
    EXPECT $33, 8
    lda #0
    sta REG + 9

    ; The counter: $0B00 cycles are about 216 rounds of 13.
    lda #0
    sta IRQ_FLAG
    sta REG + $0B
    lda #$0B
    sta REG + $0C
    lda #1
    sta REG + $0A
.ifdef FCG
    lda #$00                   ; counting: the FCG's counter takes each byte at once, and
    sta REG + $0B              ; the low byte goes on down before the high one comes:
    lda #$06                   ; $0A00 less 6 cycles, then high byte 6: $06FA cycles
    sta REG + $0C
    jsr WaitIrq
    EXPECT_RANGE 130, 143, 9
.else
    lda #$FF                   ; counting: only the LZ93D50's latch changes
    sta REG + $0B
    sta REG + $0C
    jsr WaitIrq
    EXPECT_RANGE 205, 222, 9   ; $0B00 cycles
    lda #0                     ; the latch ($FFFF) comes back with the next enable
    sta IRQ_FLAG
    sta REG + $0B
    lda #$05
    sta REG + $0C
    lda #1
    sta REG + $0A              ; $0500 cycles
    jsr WaitIrq
    EXPECT_RANGE 90, 103, 10
.endif

.ifdef RAM153
    ; The RAM at $6000 and its switch.
    lda #$20
    sta $800D
    lda #$C7
    sta $6123
    lda $6123
    EXPECT $C7, 11
    lda #$00
    sta $800D
    lda $6123
    EXPECT OPEN_BUS_6123, 12
    lda #$55                   ; lost while off
    sta $6123
    lda #$20
    sta $800D
    lda $6123
    EXPECT $C7, 13
    ; The 256 KiB half from bit 0 of $8000-$8003, from work RAM.
    ldx #OuterEnd - Outer - 1
:   lda Outer, x
    sta ROUTINE, x
    dex
    bpl :-
    jsr ROUTINE
    lda SEEN
    EXPECT 32 + 6, 14
    lda SEEN + 1
    EXPECT 62, 15
    lda $8000
    EXPECT 6, 16
.endif

.ifndef FCG
.ifndef RAM153
    ; The EEPROM: a device it is not gets no acknowledge (the X24C01 has no device byte).
    lda #0
    sta ACKS
.ifndef X24C01
    jsr Start
    lda #$B0
    jsr SendByte
    jsr Stop
    lda ACKS
    EXPECT 1, 17
    lda #0
    sta ACKS
.endif
    ; Four bytes in one write, waiting halfway for a state to be taken.
    jsr Start
.ifdef X24C01
    lda #EEPROM_AT             ; the address, the write bit clear
    jsr SendByte
.else
    lda #$A0
    jsr SendByte
    lda #EEPROM_AT
    jsr SendByte
.endif
    lda Pattern
    jsr SendByte
    lda Pattern + 1
    jsr SendByte
    lda #1
    sta STAGE
    ldy #20
:   jsr WaitVblank
    dey
    bne :-
    lda #2
    sta STAGE
    lda Pattern + 2
    jsr SendByte
    lda Pattern + 3
    jsr SendByte
    jsr Stop
    lda ACKS
    EXPECT 0, 18               ; every byte acknowledged
    ldy #1
    jsr ReadFour
    ldx #3
:   lda SEEN, x
    cmp Pattern, x
    beq :+
    lda #19
    jmp Finish
:   dex
    bpl :--
.endif
.endif
    rts
.endproc

.ifdef RAM153
; Half 1, then back to half 0; what $8000 and $C000 showed in between goes to SEEN.
Outer:
    lda #1
    sta $8000
    sta $8001
    sta $8002
    sta $8003
    lda $8000
    sta SEEN
    lda $C000
    sta SEEN + 1
    lda #0
    sta $8000
    sta $8001
    sta $8002
    sta $8003
    rts
OuterEnd:
.endif
