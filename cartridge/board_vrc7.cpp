// Konami VRC7 (mapper 85). Registers, by the address's top four bits and its register line
// (A4 on VRC7a, A3 on VRC7b; "+" below):
//   $8000 program bank at $8000 (6 bits)   $8000+ program bank at $A000
//   $9000 program bank at $C000            $9000+ sound: register number; with A5 its value
//   $A000, $A000+, $B000, ..., $D000+      1 KB character banks for $0000-$1C00 (8 bits)
//   $E000 bit 7 program RAM on, bit 6 sound held silent (and cleared), bits 0-1 mirroring
//         (vertical, horizontal, one-screen first page, one-screen second page)
//   $E000+ interrupt latch    $F000 interrupt control    $F000+ interrupt acknowledge
// The last 8 KB of program ROM is fixed at $E000. Boards with character RAM (8 KB) bank it
// in 1 KB windows the same way.
#include "cartridge/board_vrc7.h"

#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "cartridge/vrc_irq.h"
#include "console_apu/vrc7_sound.h"
#include "machine/machine.h"

namespace {

constexpr uint16_t kLineA3 = 0x08;
constexpr uint16_t kLineA4 = 0x10;
constexpr uint16_t kSoundDataLine = 0x20;  // A5: $9030 takes the value, $9010 the number
constexpr uint8_t kPrgMask = 0x3F;
constexpr uint8_t kRamEnableBit = 0x80;
constexpr uint8_t kSilenceBit = 0x40;
constexpr uint8_t kMirroringMask = 0x03;
constexpr size_t kChrWindow = 0x400;

struct Vrc7 {
    vrc7_sound::State Sound;
    uint8_t Prg[3];
    uint16_t RegisterLines;  // the address lines that choose a pair's second register
};
static_assert(sizeof(Vrc7) <= sizeof(ConsoleBoardState::Custom));

Vrc7& Data(ConsoleBoard& board) {
    return BoardData<Vrc7>(board.State);
}

void MapPrg(const Vrc7& v, Machine& machine) {
    SwitchPrg8k(machine, 0x8000, v.Prg[0]);
    SwitchPrg8k(machine, 0xA000, v.Prg[1]);
    SwitchPrg8k(machine, 0xC000, v.Prg[2]);
    SwitchPrg8k(machine, 0xE000, Low8(machine.PrgCount * 2 - 1));
}

// A 1 KB character bank into pattern window `window`: from character ROM, or from the
// character RAM (the console's 8 KB, or the board's own when the header names more).
void MapChr(Machine& machine, int window, uint8_t bank) {
    if (machine.ChrCount > 0) {
        SwitchChr1k(machine, static_cast<uint16_t>(window * kChrWindow), bank);
        return;
    }
    const bool own = machine.BoardChrRam.size() > 8 * kChrWindow;
    uint8_t* ram = own ? machine.BoardChrRam.data() : machine.VideoRam;
    const size_t banks = (own ? machine.BoardChrRam.size() : 8 * kChrWindow) / kChrWindow;
    machine.PpuPages[window] = ram + bank % banks * kChrWindow;
}

void WriteControl(ConsoleBoard& board, Machine& machine, uint8_t value) {
    board.State.PrgRamDisabled = (value & kRamEnableBit) == 0;
    vrc7_sound::SetSilenced(Data(board).Sound, (value & kSilenceBit) != 0);
    SetBoardMirroring(board, machine, value & kMirroringMask);
}

void Vrc7Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    Vrc7& v = Data(board);
    ConsoleBoardState& s = board.State;
    const bool second = (address & v.RegisterLines) != 0;
    const int area = address >> 12;  // 8-F
    switch (area) {
        case 0x8:
            v.Prg[second ? 1 : 0] = value & kPrgMask;
            MapPrg(v, machine);
            break;
        case 0x9:
            if (!second) {
                v.Prg[2] = value & kPrgMask;
                MapPrg(v, machine);
            } else if (address & kSoundDataLine) {
                vrc7_sound::WriteRegister(v.Sound, value);
            } else {
                vrc7_sound::SelectRegister(v.Sound, value);
            }
            break;
        case 0xE:
            if (second) {
                VrcIrqWriteLatch(s, value);
            } else {
                WriteControl(board, machine, value);
            }
            break;
        case 0xF:
            if (second) {
                VrcIrqAcknowledge(s);
            } else {
                VrcIrqWriteControl(s, value);
            }
            break;
        default: {  // $A000-$DFFF: two character banks an area
            const int window = (area - 0xA) * 2 + (second ? 1 : 0);
            s.ChrBanks[window] = value;
            MapChr(machine, window, value);
            break;
        }
    }
}

void Vrc7RunSound(ConsoleBoard& board, SoundOutput* output, uint64_t cycle) {
    vrc7_sound::RunTo(Data(board).Sound, output, cycle);
}

}  // namespace

void Vrc7Setup(Machine& machine) {
    SwitchPrg8k(machine, 0x8000, 0);
    SwitchPrg8k(machine, 0xA000, 0);
    SwitchPrg8k(machine, 0xC000, 0);
    SwitchPrg8k(machine, 0xE000, Low8(machine.PrgCount * 2 - 1));
    // Character banks in order until the program sets them (the chip's registers start
    // unknown; this keeps a board with character RAM drawing from all of it).
    for (int window = 0; window < 8; ++window) MapChr(machine, window, Low8(window));
    machine.Mapper.LastPrgBank = machine.PrgCount - 1;
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard Vrc7Board(const Machine& machine) {
    ConsoleBoard board;
    board.Write = Vrc7Write;
    board.RunTo = VrcIrqRunTo;
    board.NextEventCycle = VrcIrqNextEventCycle;
    board.RunSound = Vrc7RunSound;
    VrcIrqPowerOn(board.State);
    board.State.PrgRamDisabled = true;  // until $E000 bit 7 switches it on
    for (int window = 0; window < 8; ++window) board.State.ChrBanks[window] = Low8(window);
    Vrc7& v = Data(board);
    v.Sound = vrc7_sound::State{};
    switch (machine.Cartridge.Submapper) {
        case 1: v.RegisterLines = kLineA3; break;  // VRC7b
        case 2: v.RegisterLines = kLineA4; break;  // VRC7a
        default: v.RegisterLines = kLineA3 | kLineA4; break;
    }
    return board;
}
