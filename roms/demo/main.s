; Zorbel demo: "Cave Lights", a small game of our own for the Zorbel emulator.
;
; Mapper 0, 16 KB of program, 8 KB of tiles, battery RAM for the high score.
; The frame works to this machine's rules: the vertical blank is only four
; lines long and starts at line 240 with the NMI; a $2005 write changes the
; scroll from the next line on; the sprite-0 flag rises at line Y + 8. So:
;
;   NMI (line 240)  scroll 0,0 for the status bar first, then sprite DMA,
;                   then the queued name-table writes;
;   main loop       waits for the NMI, then for the sprite-0 flag (line 23),
;                   writes the playfield's scroll, and runs one frame of the
;                   game while the rest of the picture goes by.

.include "memory.inc"

.segment "HEADER"
    .byte "NES", $1A
    .byte 1                 ; 16 KB of program ROM
    .byte 1                 ; 8 KB of tile ROM
    .byte %00000010         ; mapper 0, battery RAM, $2000 = $2400 mirroring
    .byte 0, 0, 0, 0, 0, 0, 0, 0, 0

.include "tiles.s"
.include "input.s"
.include "video.s"
.include "sound.s"
.include "tune.s"
.include "game.s"

.segment "CODE"

.proc Reset
    sei
    cld
    ldx #$FF
    txs
    inx                     ; 0
    stx PPUCTRL             ; no NMI yet
    stx PPUMASK             ; picture off
    stx DMC_FREQ
    lda #$40
    sta JOY2                ; no frame interrupt
    bit PPUSTATUS
vblank1:
    bit PPUSTATUS
    bpl vblank1

    ; Clear the work RAM while the picture unit settles.
    lda #0
clear:
    sta $0000, x
    sta $0100, x
    sta $0200, x
    sta $0300, x
    sta $0400, x
    sta $0500, x
    sta $0600, x
    sta $0700, x
    inx
    bne clear
vblank2:
    bit PPUSTATUS
    bpl vblank2

    lda #$5A                ; any non-zero seed
    sta rng
    sta rng + 1
    jsr InitSave
    jsr InitScreen
    jsr InitSound
    lda #STATE_TITLE
    sta state
    lda #START_LIVES
    sta lives
    lda #TITLE_RATE
    sta scroll_rate
    sta scroll_timer
    lda #1
    sta spawn_timer
    jsr BuildSprites

    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #CTRL_BASE
    sta PPUCTRL
    lda #MASK_ON
    sta PPUMASK
    ; fall through
.endproc

.proc MainLoop
    lda nmi_count
wait_nmi:
    cmp nmi_count
    beq wait_nmi

    ; Hold the status bar: once the sprite-0 flag is up, the playfield's
    ; scroll starts on the next line. Give up if a whole frame passes.
    lda nmi_count
    sta tmp0
wait_split:
    lda nmi_count
    cmp tmp0
    bne split_missed
    bit PPUSTATUS
    bvc wait_split
    lda scroll_x
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
split_missed:

    jsr ReadPad
    jsr UpdateGame
    jsr UpdateSound
    jsr BuildSprites
    lda #1
    sta vram_ready
    jmp MainLoop
.endproc

.proc Nmi
    pha
    txa
    pha
    tya
    pha
    ; The status bar's scroll must be in before line 0: write it first.
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    sta OAMADDR
    lda #>OAM
    sta OAMDMA
    lda vram_ready
    beq no_update
    jsr FlushVram
    lda #0
    sta vram_ready
    ; Once more after the address writes, which on a real console disturb
    ; the scroll; here it only opens a new band with the same scroll.
    sta PPUSCROLL
    sta PPUSCROLL
no_update:
    lda #CTRL_BASE
    sta PPUCTRL
    inc nmi_count
    pla
    tay
    pla
    tax
    pla
    rti
.endproc

.proc Irq
    rti
.endproc

.segment "VECTORS"
    .word Nmi, Reset, Irq
