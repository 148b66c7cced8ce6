// Konami VRC6 (mapper 24, VRC6a; mapper 26, VRC6b, whose board wires the chip's A0 and A1 to
// the processor's A1 and A0), in the console model: a 16 KB and an 8 KB program bank before the
// fixed last 8 KB, eight character registers laid out by the $B003 mode, mirroring, the RAM at
// $6000 switched by $B003 bit 7, the VRC interrupt counter and the chip's sound
// (console_apu/vrc6_sound.h).
//   $8000-$8003  16 KB program bank at $8000     $C000-$C003  8 KB program bank at $C000
//   $9000-$9002  pulse 1    $9003  sound frequency/halt
//   $A000-$A002  pulse 2    $B000-$B002  sawtooth
//   $B003        W.PN MMDD  RAM enable, A10 rule of 2 KB banks, name tables from ROM (not
//                           modelled), mirroring, character layout
//   $D000-$D003  character registers 0-3          $E000-$E003  character registers 4-7
//   $F000  interrupt latch  $F001  control        $F002  acknowledge
// Character layouts (1 KB pattern windows 0-7): 0: registers 0-7; 1: registers 0-3 as 2 KB
// banks; 2 and 3: registers 0-3 as 1 KB, then 4 and 5 as 2 KB. A 2 KB bank is the register's
// pair (its bit 0 from the picture unit's A10) with P set, the register's bank twice without.
// Mirroring as the games set it (name tables from the console's RAM): 0 vertical,
// 1 horizontal, 2 and 3 one page. Left out: name tables from character ROM (N) and the name
// table registers of layouts 1-3.
#include "cartridge/board_vrc6.h"

#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "cartridge/vrc_irq.h"
#include "console_apu/vrc6_sound.h"
#include "machine/machine.h"

namespace {

constexpr int kStyle = 0;  // Extra: $B003
constexpr uint8_t kPrgRamEnable = 0x80;
constexpr uint8_t kPairRule = 0x20;  // P
constexpr uint8_t kMirroringShift = 2;
constexpr uint8_t kLayoutBits = 0x03;
constexpr uint8_t kPrg16Bits = 0x0F;
constexpr uint8_t kPrg8Bits = 0x1F;

Vrc6Sound& Sound(ConsoleBoard& board) {
    return BoardData<Vrc6Sound>(board.State);
}

// The 1 KB bank of pattern window k.
int ChrBank(const ConsoleBoardState& s, int k) {
    const uint8_t style = s.Extra[kStyle];
    int reg = k;  // layout 0
    bool pair = false;
    switch (style & kLayoutBits) {
        case 0: break;
        case 1:
            reg = k / 2;
            pair = true;
            break;
        default:
            if (k >= 4) {
                reg = 4 + (k - 4) / 2;
                pair = true;
            }
            break;
    }
    const int bank = s.ChrBanks[reg];
    if (!pair || !(style & kPairRule)) return bank;
    return (bank & ~1) | (k & 1);
}

void MapChr(const ConsoleBoardState& s, Machine& machine) {
    for (int k = 0; k < 8; ++k) {
        SwitchChr1k(machine, static_cast<uint16_t>(k * 0x400), Low8(ChrBank(s, k)));
    }
}

void WriteStyle(ConsoleBoard& board, Machine& machine, uint8_t value) {
    ConsoleBoardState& s = board.State;
    s.Extra[kStyle] = value;
    s.PrgRamDisabled = !(value & kPrgRamEnable);
    SetBoardMirroring(board, machine, (value >> kMirroringShift) & 3);
    MapChr(s, machine);
}

// `reg`: the register's number within its area (0-3), after the board's wiring.
void Vrc6Write(ConsoleBoard& board, Machine& machine, uint16_t address, int reg, uint8_t value) {
    ConsoleBoardState& s = board.State;
    switch (address >> 12) {
        case 0x8: SwitchPrg16k(machine, 0x8000, value & kPrg16Bits); break;
        case 0x9:
            if (reg == 3) {
                Vrc6SoundWriteFrequency(Sound(board), value);
            } else {
                Vrc6SoundWrite(Sound(board), kVrc6Pulse1, reg, value);
            }
            break;
        case 0xA:
            if (reg < 3) Vrc6SoundWrite(Sound(board), kVrc6Pulse2, reg, value);
            break;
        case 0xB:
            if (reg < 3) {
                Vrc6SoundWrite(Sound(board), kVrc6Saw, reg, value);
            } else {
                WriteStyle(board, machine, value);
            }
            break;
        case 0xC: SwitchPrg8k(machine, 0xC000, value & kPrg8Bits); break;
        case 0xD:
        case 0xE:
            s.ChrBanks[((address >> 12) - 0xD) * 4 + reg] = value;
            MapChr(s, machine);
            break;
        default:  // $F000
            switch (reg) {
                case 0: VrcIrqWriteLatch(s, value); break;
                case 1: VrcIrqWriteControl(s, value); break;
                case 2: VrcIrqAcknowledge(s); break;
                default: break;
            }
            break;
    }
}

void Vrc6aWrite(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    Vrc6Write(board, machine, address, address & 3, value);
}

void Vrc6bWrite(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    Vrc6Write(board, machine, address, (address & 1) << 1 | (address >> 1 & 1), value);
}

void Vrc6RunSound(ConsoleBoard& board, SoundOutput* output, uint64_t cycle) {
    Vrc6SoundRun(Sound(board), output, cycle);
}

ConsoleBoard Vrc6Board() {
    ConsoleBoard board;
    board.RunTo = VrcIrqRunTo;
    board.NextEventCycle = VrcIrqNextEventCycle;
    board.RunSound = Vrc6RunSound;
    VrcIrqPowerOn(board.State);
    board.State.PrgRamDisabled = true;  // until $B003 bit 7 enables it
    for (int k = 0; k < 8; ++k) board.State.ChrBanks[k] = static_cast<uint16_t>(k);
    Sound(board) = Vrc6SoundPowerOn();
    return board;
}

}  // namespace

void Vrc6Setup(Machine& machine) {
    DefaultMap(machine);
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard Vrc6aBoard() {
    ConsoleBoard board = Vrc6Board();
    board.Write = Vrc6aWrite;
    return board;
}

ConsoleBoard Vrc6bBoard() {
    ConsoleBoard board = Vrc6Board();
    board.Write = Vrc6bWrite;
    return board;
}
