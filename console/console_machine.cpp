#include "console/console_machine.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "console/console_model.h"
#include "console_ppu/ntsc_palette.h"
#include "console_ppu/picture_unit_bits.h"
#include "machine/memory_dump.h"

namespace {
// One frame in three is presented unless DrawEveryFrame, as in the band model.
constexpr int32_t kSkippedFrames = 2;
}  // namespace

ConsoleMachine::ConsoleMachine(Machine& machine, const ConsoleBoard& board)
    : machine_(machine),
      cpu_(*this),
      board_(board),
      region_(machine.Region),
      palClock_(machine.Region == ConsoleRegion::Pal) {
    switch (region_) {
        case ConsoleRegion::Pal:
            ppu_.Timing = kPalPictureTiming;
            apu_.Timing = kPalSoundTiming;
            break;
        case ConsoleRegion::Dendy:
            // The Dendy's sound unit keeps the NTSC tables.
            ppu_.Timing = kDendyPictureTiming;
            apu_.Timing = kDendySoundTiming;
            break;
        default: break;
    }
    apu_.Output().SetClock(apu_.Timing.ProcessorClock);
}

void ConsoleMachine::PowerOn() {
    cycle_ = 0;
    dataBus_ = 0;
    dmaPending_ = spriteDmaPending_ = false;
    strobe_ = strobeWritten_ = false;
    strobeAt_ = kNoCycle;
    ports_ = {};
    ppu_.PatternPages = machine_.PpuPages;
    board_.Owner = &machine_;
    if (machine_.ChrCount == 0) board_.State.ChrWritable = 0xFF;
    ppu_.PatternWritableMask = &board_.State.ChrWritable;
    ppu_.Oam = machine_.SpriteRam;
    ppu_.Picture = machine_.FramePicture;
    if (board_.A12Changed != nullptr) {
        ppu_.A12Changed = BoardA12;
        ppu_.A12Context = &board_;
    }
    if (board_.LineStarted != nullptr) {
        ppu_.LineStarted = BoardLine;
        ppu_.LineContext = &board_;
    }
    if (board_.SeparatePatternSets) {
        ppu_.TallSpritePages = board_.TallSpritePages;
        ppu_.TallBackgroundPages = board_.TallBackgroundPages;
    }
    ppu_.Background = &board_.Background;
    if (board_.LatchTileRead != nullptr) {
        ppu_.LatchTileRead = BoardLatchTile;
        ppu_.LatchTileContext = &board_;
    }
    if (board_.NameTableEntered != nullptr) {
        ppu_.NameTableEntered = BoardNameTable;
        ppu_.NameTableContext = &board_;
    }
    WireNameTables();
    ppu_.PowerOn();
    apu_.PowerOn();
    EnableSound();
    vblankDot_ = ppu_.NextVblankDot();
    vblankEndDot_ = 0;
    frameStartCycle_ = 0;
    UpdateLines();
    Schedule();
    cpu_.PowerOn();
}

void ConsoleMachine::PressReset() {
    resetPending_ = true;
}

void ConsoleMachine::DoReset() {
    resetPending_ = false;
    machine_.Log("Resetting 6502 engine ...");
    if (machine_.Sound != nullptr) machine_.Sound->Reset();
    CatchUpPicture();
    CatchUpSound();
    ppu_.Reset();
    apu_.Reset();
    if (board_.Reset != nullptr) board_.Reset(board_);
    dmaPending_ = spriteDmaPending_ = false;
    haltLogged_ = false;
    vblankDot_ = ppu_.NextVblankDot();
    UpdateLines();
    Schedule();
    cpu_.Reset();
}

void ConsoleMachine::Run(std::FILE* trace) {
    stop_ = false;
    while (!stop_) {
        if (resetPending_) [[unlikely]]
            DoReset();
        if (trace != nullptr) [[unlikely]]
            TraceInstruction(trace);
        cpu_.Step();
        if (frameEnded_) [[unlikely]]
            FinishFrame();
        if (cpu_.State.Halted && !haltLogged_) [[unlikely]] {
            char line[64];
            std::snprintf(line, sizeof line, "Processor halted by opcode $%02X at $%04X.",
                          cpu_.State.HaltOpcode, static_cast<unsigned>(cpu_.State.PC - 1) & 0xFFFF);
            machine_.Log(line);
            haltLogged_ = true;
        }
    }
}

void ConsoleMachine::TraceInstruction(std::FILE* trace) {
    // Only the picture unit's position is brought up to date; the frame's end still comes at
    // its scheduled cycle, so a traced run is the same run.
    ppu_.RunTo(AccessDot());
    const ConsoleCpuState& r = cpu_.State;
    std::fprintf(trace, "%04X %02X A=%02X X=%02X Y=%02X P=%02X S=%02X CYC=%llu PPU=%3d,%3d\n", r.PC,
                 PeekProcessorMemory(machine_, r.PC), r.A, r.X, r.Y, r.P, r.S,
                 static_cast<unsigned long long>(cycle_), ppu_.Line(), ppu_.LineDot());
}

uint8_t ConsoleMachine::PeekPicture(uint16_t address) const {
    return ppu_.PeekMemory(address);
}

uint32_t ConsoleMachine::SoundFrameCycle() const {
    return SoundCycleAt(cycle_);
}

uint32_t ConsoleMachine::SoundCycleAt(uint64_t cycle) const {
    // A console frame is 341 dots a line over its lines, at 3 or 3.2 dots a processor cycle;
    // the sound units count a frame as the band model's lines.
    constexpr uint64_t kSoundFrame = kLinesPerFrame * kCyclesPerLine;
    const uint64_t frameDots = uint64_t{picture_bits::kDotsPerLine} * ppu_.Timing.Lines();
    const uint64_t since = cycle > frameStartCycle_ ? cycle - frameStartCycle_ : 0;
    return static_cast<uint32_t>(DotsAtCycle(since) * kSoundFrame / frameDots);
}

// --- Events ---------------------------------------------------------------------------------

// At the cycle's interrupt sample: the lines as the chips drive them then.
void ConsoleMachine::HandleEvents() {
    CatchUpPictureTo(SampleDot());
    CatchUpSound();
    if (SampleFetchDueAt(cycle_ + 1)) dmaPending_ = true;
    if (board_.RunTo != nullptr) board_.RunTo(board_, cycle_);
    UpdateLines();
    Schedule();
}

void ConsoleMachine::CatchUpPicture() {
    CatchUpPictureTo(AccessDot());
}

void ConsoleMachine::CatchUpPictureTo(uint64_t dot) {
    ppu_.RunTo(dot);
    if (ppu_.Dots() >= vblankDot_) EndFrame();
}

void ConsoleMachine::CatchUpSound() {
    apu_.RunTo(cycle_);
}

// The board's sound chip up to this cycle, into the sound unit's output when it makes one.
void ConsoleMachine::CatchUpBoardSound() {
    if (board_.RunSound == nullptr) return;
    board_.RunSound(board_, apu_.OutputEnabled() ? &apu_.Output() : nullptr, cycle_);
}

// The sound unit makes the sound while the machine's sound unit takes samples.
void ConsoleMachine::EnableSound() {
    apu_.EnableOutput(machine_.Sound != nullptr && machine_.Sound->TakesSamples());
}

void ConsoleMachine::UpdateLines() {
    nmiLine_ = ppu_.NmiOutput();
    irqLine_ = apu_.IrqOutput() || board_.State.Irq;
}

void ConsoleMachine::Schedule() {
    const uint64_t now = ppu_.Dots();
    uint64_t dot = vblankDot_;
    if (vblankEndDot_ > now) dot = std::min(dot, vblankEndDot_);
    if (board_.NextPictureDot != nullptr) {
        const bool tall = (ppu_.State.Control & picture_bits::kControlTallSprites) != 0;
        dot = std::min(dot, board_.NextPictureDot(board_, now, tall));
    }
    uint64_t next = std::min(CycleAtDot(dot), apu_.NextEventCycle());
    // A sample fetch halts the processor from its cycle on: look one cycle before.
    const uint64_t fetch = apu_.DmcFetchCycle();
    if (fetch != kNoCycle) next = std::min(next, std::max(fetch, uint64_t{1}) - 1);
    if (board_.NextEventCycle != nullptr) next = std::min(next, board_.NextEventCycle(board_));
    nextEvent_ = std::max(next, cycle_ + 1);  // this cycle's end has been handled
}

// The picture unit has just entered vertical blank: the frame is complete. Its end is handled
// once the instruction under way is done.
void ConsoleMachine::EndFrame() {
    // The flag rises on dot 1 of the vertical-blank line and falls on dot 1 of the pre-render
    // line: 20 lines on NTSC and the Dendy, 70 on PAL.
    const PictureTiming& timing = ppu_.Timing;
    vblankEndDot_ =
        vblankDot_ + uint64_t{picture_bits::kDotsPerLine} *
                         static_cast<uint64_t>(timing.PreRenderLine - timing.VblankLine);
    vblankDot_ = ppu_.NextVblankDot();
    frameEnded_ = true;
}

// The colour table's emphasis bits (red, green, blue from bit 0) for $2001 bits 5-7: the PAL and
// Dendy picture units take bit 5 for green and bit 6 for red.
unsigned ConsoleMachine::EmphasisColours(unsigned bits) const {
    if (region_ == ConsoleRegion::Ntsc) return bits;
    return (bits & 4u) | (bits & 1u) << 1 | (bits & 2u) >> 1;
}

// After the instruction in which the frame ended: the picture goes out, the joypads are
// sampled and the host's message pump runs, at an instruction boundary, so that whatever the
// pump does (save or load a state, reset, stop) finds the processor between two instructions.
void ConsoleMachine::FinishFrame() {
    frameEnded_ = false;
    CatchUpSound();  // the frame's sound ends here
    CatchUpBoardSound();
    if (apu_.OutputEnabled() && machine_.Sound != nullptr) {
        SoundOutput& output = apu_.Output();
        output.EndFrame(cycle_);
        machine_.Sound->ModelSamples(output.Samples(), output.SampleCount());
    }
    Machine& m = machine_;
    if (m.FrameSkip > 0) {
        --m.FrameSkip;
    } else {
        m.FrameSkip = m.DrawEveryFrame ? 0 : kSkippedFrames;
        // The frame's colours: 64 for each emphasis and greyscale combination it used.
        const NtscColors& colors = ConsoleColors();
        for (int slot = 0; slot < 4; ++slot) {
            const uint8_t key = ppu_.State.EmphasisOfSlot[slot];
            const unsigned emphasis = EmphasisColours(key & picture_bits::kSlotEmphasis);
            const unsigned kept = (key & picture_bits::kSlotGreyscale)
                                      ? picture_bits::kGreyscaleColour
                                      : picture_bits::kColourIndex;
            for (unsigned c = 0; c < 64; ++c) {
                m.ColorTable[slot * 64 + c] = colors[emphasis << 6 | (c & kept)];
            }
        }
        m.MarkMemoryChanged();
        m.host.PresentFrame();
    }
    UpdateStrobe();  // a strobe that fell before the frame's end holds this frame's input
    m.SampleInput();
    m.Cheats.ApplyMemoryCodes(m);
    frameStartCycle_ = cycle_;
    m.MarkMemoryChanged();
    m.InMessagePump = true;
    m.host.PumpMessages();
    m.InMessagePump = false;
    // A cartridge started in the pump: this model is retired, and its run ends here. Set
    // afresh: a run nested in the pump (run-ahead) stopped itself, this one goes on.
    stop_ = !m.Running || m.Model.get() != this;
    if (!stop_) EnableSound();  // the pump may have installed another sound unit
}

// --- Ports ----------------------------------------------------------------------------------

uint8_t ConsoleMachine::ReadOther(uint16_t address) {
    if (address < 0x4000) {
        CatchUpPicture();
        const uint8_t value = ppu_.ReadRegister(address & 7);
        // A $2007 read in the cycle right after another (an indexed read's dummy cycle, a DMA's
        // repeated read) comes before the picture unit has refilled its buffer for the first:
        // it answers the same byte, though both step the address.
        const bool dataRead = (address & 7) == kDataPort;
        const bool backToBack = dataRead && lastDataRead_ + 1 == cycle_;
        if (dataRead) lastDataRead_ = cycle_;
        if (!backToBack) dataBus_ = value;
        LinesMayChange();
        return dataBus_;
    }
    if (address < 0x4018) return ReadSoundAndInput(address);
    if (address < 0x6000 || board_.ReadsAt6000) [[unlikely]] {
        if (board_.ReadExpansion == nullptr) return dataBus_;  // nothing answers
        // A board that watches the picture unit answers from where it stands now.
        CatchUpPicture();
        if (board_.RunTo != nullptr) board_.RunTo(board_, cycle_);
        CatchUpBoardSound();
        dataBus_ = board_.ReadExpansion(board_, address, dataBus_);
        LinesMayChange();
        return dataBus_;
    }
    if (board_.State.PrgRamDisabled) [[unlikely]]
        return dataBus_;
    return dataBus_ = PrgRamPage()[address & 0x1FFF];
}

void ConsoleMachine::WriteOther(uint16_t address, uint8_t value) {
    if (address < 0x4000) {
        // A write lands one dot later in the cycle than a read samples: enabling rendering
        // just before the odd frame's short line decides is then still seen in time.
        CatchUpPictureTo(AccessDot() + kWriteLag);
        ppu_.WriteRegister(address & 7, value);
        vblankDot_ = ppu_.NextVblankDot();  // $2001 decides the odd frame's short line
        LinesMayChange();
    } else if (address < 0x4018) {
        WriteSoundAndInput(address, value);
    } else if (address < 0x6000) {
        if (board_.WriteExpansion != nullptr) {
            // The picture unit draws up to this cycle with the board as it was.
            CatchUpPicture();
            if (board_.RunTo != nullptr) board_.RunTo(board_, cycle_);
            CatchUpBoardSound();
            board_.WriteExpansion(board_, address, value);
            LinesMayChange();
            WireNameTables();  // a register here may choose the name tables (GTROM, 113)
        }
    } else if (address < 0x8000) {
        if (!board_.State.PrgRamDisabled && !board_.State.PrgRamReadOnly) [[likely]]
            PrgRamPage()[address & 0x1FFF] = value;
        if (board_.State.RegistersAt6000) [[unlikely]]
            WriteBoard(address, value);
    } else {
        WriteBoard(address, value);
    }
}

void ConsoleMachine::WriteBoard(uint16_t address, uint8_t value) {
    // The picture unit draws up to this cycle with the banks it had.
    CatchUpPicture();
    if (board_.Write != nullptr) {
        if (board_.RunTo != nullptr) board_.RunTo(board_, cycle_);
        CatchUpBoardSound();
        board_.Write(board_, machine_, address, value, cycle_);
        LinesMayChange();
    } else {
        machine_.Mapper.MapperWrite(machine_, address, value);
    }
    WireNameTables();
}

void ConsoleMachine::BoardLine(void* context, int line, uint64_t dot) {
    auto& board = *static_cast<ConsoleBoard*>(context);
    board.LineStarted(board, line, dot);
}

void ConsoleMachine::BoardA12(void* context, bool high, uint64_t dot) {
    auto& board = *static_cast<ConsoleBoard*>(context);
    board.A12Changed(board, high, dot);
}

void ConsoleMachine::BoardLatchTile(void* context, uint16_t address) {
    auto& board = *static_cast<ConsoleBoard*>(context);
    board.LatchTileRead(board, address);
}

void ConsoleMachine::BoardNameTable(void* context, uint16_t address) {
    auto& board = *static_cast<ConsoleBoard*>(context);
    board.NameTableEntered(board, address);
}

uint8_t ConsoleMachine::ReadSoundAndInput(uint16_t address) {
    switch (address) {
        case 0x4015: {
            CatchUpSound();
            // Read inside the chip: the data bus keeps its value, and shows through bit 5.
            const uint8_t value = static_cast<uint8_t>(apu_.ReadStatus() | (dataBus_ & 0x20));
            LinesMayChange();
            return value;
        }
        case 0x4016: return dataBus_ = ReadJoypad(0);
        case 0x4017: return dataBus_ = ReadJoypad(1);
        default: return dataBus_;  // write-only registers
    }
}

void ConsoleMachine::WriteSoundAndInput(uint16_t address, uint8_t value) {
    switch (address) {
        case 0x4014:
            spriteDmaPage_ = value;
            spriteDmaPending_ = true;
            dmaPending_ = true;
            return;
        case 0x4016:
            // The 2A03 moves the value to its output pins only at the start of a put cycle
            // (every other cycle); the write lands at the end of this one.
            UpdateStrobe();
            strobeWritten_ = (value & 1) != 0;
            strobeAt_ = cycle_ + 1 + (SoundUnit::IsGetCycle(cycle_) ? 0 : 1);
            return;
        default:
            CatchUpSound();
            apu_.WriteRegister(address, value);
            LinesMayChange();
            // The MIDI translation (and without the unit's own sound, the chip synthesiser)
            // hear the write as in the band model.
            machine_.PortWrite(address, value, 0);
            return;
    }
}

// The pins show the strobe written last once its put cycle has come. The devices load while
// it is high and keep what they held when it falls.
void ConsoleMachine::UpdateStrobe() {
    if (cycle_ < strobeAt_) return;
    if (strobe_ || strobeWritten_) LatchInputPorts(ports_, machine_.Devices, machine_.Input);
    strobe_ = strobeWritten_;
    strobeAt_ = kNoCycle;
}

// A port read: while the strobe is high the devices keep reloading (a joypad answers A); a
// joypad answers 1 once its eight buttons are out. The upper bits are the data bus's.
uint8_t ConsoleMachine::ReadJoypad(int port) {
    UpdateStrobe();
    if (strobe_) LatchInputPorts(ports_, machine_.Devices, machine_.Input);
    const bool light = machine_.Devices.Ports[port] == PortDevice::Zapper && ZapperLight();
    const uint8_t bits = InputPortBits(ports_, machine_.Devices, machine_.Input, port, light);
    // The port's clock is its output enable, which stays on across back-to-back reads of the
    // same port (a DMA's repeated reads, a read stretched by a DMA halt): only the first of
    // them shifts.
    const bool contiguous = lastPadRead_[port] + 1 == cycle_;
    lastPadRead_[port] = cycle_;
    if (!strobe_ && !contiguous) ClockInputPort(ports_, port);
    return static_cast<uint8_t>((dataBus_ & 0xE0) | bits);
}

// The Zapper looks at the picture as far as the picture unit has drawn it at this access.
bool ConsoleMachine::ZapperLight() {
    CatchUpPicture();
    int line = ppu_.Line();
    if (line >= ppu_.Timing.PreRenderLine) line = -1;
    const int drawn = std::clamp(ppu_.LineDot() - 1, 0, kPictureWidth);
    return ZapperSeesLight(machine_.FramePicture, machine_.Input, line, drawn);
}

// The four name tables over the 2 KB of the console's own video RAM (at $2000 in VideoRam),
// as the cartridge's mirroring wires them.
void ConsoleMachine::WireNameTables() {
    uint8_t* ram = machine_.VideoRam + 0x2000;
    if (board_.NameTables != nullptr) {
        board_.NameTables(board_, machine_, ppu_.NameTablePages);
        // A page in the character ROM keeps its bytes whatever the program writes there.
        const std::vector<uint8_t>& rom = machine_.ChrRom;
        uint8_t readOnly = 0;
        for (int k = 0; k < 4; ++k) {
            const uint8_t* page = ppu_.NameTablePages[k];
            if (!rom.empty() && page >= rom.data() && page < rom.data() + rom.size()) {
                readOnly |= static_cast<uint8_t>(1u << k);
            }
        }
        ppu_.NameTablesReadOnly = readOnly;
        ppu_.Rewired();
        return;
    }
    ppu_.NameTablesReadOnly = 0;
    int layout[4];  // which 1 KB page each name table reads
    if (machine_.Cartridge.FourScreen) {
        // Four-screen boards carry 2 KB more: each name table its own page.
        layout[0] = 0, layout[1] = 1, layout[2] = 2, layout[3] = 3;
    } else if (board_.State.OneScreen >= 0) {
        layout[0] = layout[1] = layout[2] = layout[3] = board_.State.OneScreen;
    } else if (machine_.MapperNumber == 1) {
        // MMC1's control register chooses: one screen (low, high), vertical, horizontal.
        switch (machine_.Mapper.Mmc1Regs[0] & 3) {
            case 0: layout[0] = layout[1] = layout[2] = layout[3] = 0; break;
            case 1: layout[0] = layout[1] = layout[2] = layout[3] = 1; break;
            case 2: layout[0] = layout[2] = 0, layout[1] = layout[3] = 1; break;
            default: layout[0] = layout[1] = 0, layout[2] = layout[3] = 1; break;
        }
    } else if (machine_.Mirroring == 1) {
        layout[0] = layout[2] = 0, layout[1] = layout[3] = 1;  // vertical
    } else {
        layout[0] = layout[1] = 0, layout[2] = layout[3] = 1;  // horizontal
    }
    for (int k = 0; k < 4; ++k) ppu_.NameTablePages[k] = ram + layout[k] * 0x400;
}

std::unique_ptr<MachineModel> MakeConsoleModel(Machine& machine, const ConsoleBoard& board) {
    return std::make_unique<ConsoleMachine>(machine, board);
}
