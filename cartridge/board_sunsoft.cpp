// Sunsoft-3 (67), Sunsoft-4 (68) and FME-7/5A/5B (69); see board_sunsoft.h.
//
// Sunsoft-3, registers by A15, A11-A14 (mask $F800):
//   $8000 (A11 clear, any A12-A14)  acknowledge the interrupt
//   $8800/$9800/$A800/$B800         2 KB character bank at $0000/$0800/$1000/$1800
//   $C800                           counter, high byte then low byte (a toggle like $2006's)
//   $D800  ...C ....                C: count; any write resets the toggle
//   $E800  .... ..MM                mirroring: vertical, horizontal, one screen (first, second)
//   $F800  .... PPPP                16 KB at $8000, the last fixed at $C000
// The counter falls by one a cycle while counting; wrapping from $0000 to $FFFF raises the
// interrupt and stops the count.
//
// Sunsoft-4, registers by A12-A14 (mask $F000):
//   $8000-$B000  2 KB character banks as above
//   $C000/$D000  1 KB of character ROM for the first/second name table (bit 7 always set)
//   $E000  ...N ..MM  N: name tables from character ROM; MM: mirroring, as Sunsoft-3's, of
//                     whichever memory they come from
//   $F000  ...R PPPP  16 KB at $8000; R: program RAM on ($6000-$7FFF; off, reads see open bus)
// Nantettatte!! Baseball's option-ROM cartridge and its licence timer (68.1) are not modelled.
//
// FME-7: $8000-$9FFF takes a command (0-15), $A000-$BFFF its parameter:
//   0-7  1 KB character bank for $0000 + 1 KB * command
//   8    ERbb bbbb  $6000-$7FFF: R 0 ROM bank b, 1 RAM (bank b of the board's RAM), E RAM on
//   9-B  ..bb bbbb  8 KB at $8000, $A000, $C000 ($E000 fixed to the last)
//   C    .... ..MM  mirroring as above
//   D    C... ...I  C: the counter counts; I: its wrap raises the interrupt; acknowledges
//   E/F  the counter's low/high byte
// The counter falls by one a cycle while counting; wrapping from $0000 to $FFFF raises the
// interrupt when enabled. $C000-$DFFF and $E000-$FFFF are the 5B's sound ports.
#include "cartridge/board_sunsoft.h"

#include <algorithm>
#include <vector>

#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "console_apu/sunsoft5b_sound.h"
#include "machine/machine.h"

namespace {

constexpr uint32_t kCounterPeriod = 0x10000;
constexpr size_t kKb = 0x400;
constexpr size_t kPrgRamBank = 0x2000;

// A 2 KB character bank in the window at `address`.
void SwitchChr2k(Machine& machine, uint16_t address, uint8_t bank) {
    SwitchChr1k(machine, address, Low8(bank * 2));
    SwitchChr1k(machine, static_cast<uint16_t>(address + kKb), Low8(bank * 2 + 1));
}

// 16 KB at $8000, the last 16 KB at $C000, character banks in order.
void SixteenKbSetup(Machine& machine) {
    DefaultMap(machine);
    machine.Mapper.MapperWrite = IgnoreMapperWrites;  // the console board takes the writes
}

// Which of two pages each name table shows for a mirroring mode (SetBoardMirroring's numbers).
void Layout(int mode, int pages[4]) {
    switch (mode & 3) {
        case 0: pages[0] = pages[2] = 0, pages[1] = pages[3] = 1; break;  // vertical
        case 1: pages[0] = pages[1] = 0, pages[2] = pages[3] = 1; break;  // horizontal
        default: pages[0] = pages[1] = pages[2] = pages[3] = mode & 1; break;
    }
}

// --- Sunsoft-3 --------------------------------------------------------------------------------

constexpr uint16_t kSunsoft3Ack = 0x0800;  // A11 clear: the acknowledge register
constexpr uint8_t kSunsoft3Count = 0x10;
constexpr int kSunsoft3Toggle = 0;  // State.Extra: the next $C800 write is the low byte

void Sunsoft3RunTo(ConsoleBoard& board, uint64_t cycle) {
    ConsoleBoardState& s = board.State;
    const uint64_t ticks = TakeCycles(s, cycle);
    if (ticks == 0) return;
    if (ticks > s.CycleCounter) {
        // The wrap: the interrupt, and the counter stops at $FFFF.
        s.Irq = true;
        s.CounterEnabled = false;
        s.CycleCounter = kCounterPeriod - 1;
        return;
    }
    s.CycleCounter -= static_cast<uint32_t>(ticks);
}

uint64_t Sunsoft3NextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || s.Irq) return kNoBoardEvent;
    return s.CounterCycle + s.CycleCounter + 1;
}

void Sunsoft3Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value,
                   uint64_t) {
    ConsoleBoardState& s = board.State;
    if ((address & kSunsoft3Ack) == 0) {
        s.Irq = false;
        return;
    }
    switch (address & 0xF000) {
        case 0x8000:
        case 0x9000:
        case 0xA000:
        case 0xB000:
            SwitchChr2k(machine, static_cast<uint16_t>(((address >> 12) - 8) * 0x800),
                        value & 0x3F);
            break;
        case 0xC000:
            if (s.Extra[kSunsoft3Toggle]) {
                s.CycleCounter = (s.CycleCounter & 0xFF00) | value;
            } else {
                s.CycleCounter = (s.CycleCounter & 0x00FF) | static_cast<uint32_t>(value) << 8;
            }
            s.Extra[kSunsoft3Toggle] ^= 1;
            break;
        case 0xD000:
            s.CounterEnabled = (value & kSunsoft3Count) != 0;
            s.Extra[kSunsoft3Toggle] = 0;
            break;
        case 0xE000: SetBoardMirroring(board, machine, value & 3); break;
        default: SwitchPrg16k(machine, 0x8000, value & 0x0F); break;
    }
}

// --- Sunsoft-4 --------------------------------------------------------------------------------

// State.Extra: the two name-table banks, the $E000 control and the $F000 program register.
constexpr int kSunsoft4Names = 0;
constexpr int kSunsoft4Control = 2;
constexpr int kSunsoft4Prg = 3;
constexpr uint8_t kNamesFromChr = 0x10;
constexpr uint8_t kNameBankTop = 0x80;  // the chip drives the name-table banks' bit 7 high
constexpr uint8_t kSunsoft4RamOn = 0x10;

// The 1 KB of character ROM numbered `bank` (wrapping as the bank primitives do); null when
// there is none.
uint8_t* ChrRomKb(Machine& machine, uint32_t bank) {
    const size_t size =
        std::min(static_cast<size_t>(machine.ChrCount) * 0x2000, machine.ChrRom.size()) / kKb * kKb;
    if (size == 0) return nullptr;
    return machine.ChrRom.data() + bank % (size / kKb) * kKb;
}

// Name tables from character ROM are read straight from it: the console keeps the picture
// unit's writes out of name tables that lie in character ROM, as the ROM ignores them.
void Sunsoft4NameTables(ConsoleBoard& board, Machine& machine, uint8_t* pages[4]) {
    const ConsoleBoardState& s = board.State;
    int layout[4];
    Layout(s.Extra[kSunsoft4Control] & 3, layout);
    uint8_t* sources[2] = {machine.VideoRam + 0x2000, machine.VideoRam + 0x2000 + kKb};
    if (s.Extra[kSunsoft4Control] & kNamesFromChr) {
        for (int k = 0; k < 2; ++k) {
            uint8_t* rom = ChrRomKb(machine, s.Extra[kSunsoft4Names + k] | kNameBankTop);
            if (rom != nullptr) sources[k] = rom;
        }
    }
    for (int k = 0; k < 4; ++k) pages[k] = sources[layout[k]];
}

void Sunsoft4Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value,
                   uint64_t) {
    ConsoleBoardState& s = board.State;
    switch (address & 0xF000) {
        case 0x8000:
        case 0x9000:
        case 0xA000:
        case 0xB000:
            SwitchChr2k(machine, static_cast<uint16_t>(((address >> 12) - 8) * 0x800), value);
            break;
        case 0xC000: s.Extra[kSunsoft4Names] = value; break;
        case 0xD000: s.Extra[kSunsoft4Names + 1] = value; break;
        case 0xE000: s.Extra[kSunsoft4Control] = value; break;
        default:
            s.Extra[kSunsoft4Prg] = value;
            SwitchPrg16k(machine, 0x8000, value & 0x0F);
            s.PrgRamDisabled = (value & kSunsoft4RamOn) == 0;
            break;
    }
}

// --- FME-7 / 5A / 5B --------------------------------------------------------------------------

constexpr uint8_t kCommandBits = 0x0F;
constexpr uint8_t kPrgBits = 0x3F;
constexpr uint8_t kRamSelect = 0x40;
constexpr uint8_t kRamEnable = 0x80;
constexpr uint8_t kIrqEnable = 0x01;
constexpr uint8_t kCounterEnable = 0x80;

struct Fme7 {
    Sunsoft5bSound Sound;
    uint8_t Command;
    uint8_t Prg6000;  // command 8's parameter
    bool IrqEnabled;
};

Fme7& Data(ConsoleBoard& board) {
    return BoardData<Fme7>(board.State);
}
const Fme7& Data(const ConsoleBoard& board) {
    return BoardData<Fme7>(board.State);
}

// $6000-$7FFF as command 8 chose: a ROM bank (which writes cannot reach), a bank of the
// board's RAM (the console's 8 KB when the header names no more), or nothing (open bus).
void MapPrg6000(ConsoleBoard& board, Machine& machine) {
    const uint8_t value = Data(board).Prg6000;
    ConsoleBoardState& s = board.State;
    const uint8_t bank = value & kPrgBits;
    if (!(value & kRamSelect)) {
        SwitchPrg8k(machine, 0x6000, bank);
        s.PrgRamDisabled = false;
        s.PrgRamReadOnly = true;
        return;
    }
    std::vector<uint8_t>& ram = machine.BoardPrgRam;
    const size_t banks = ram.size() / kPrgRamBank;
    machine.CpuPages[3] = banks == 0 ? nullptr : ram.data() + bank % banks * kPrgRamBank;
    s.PrgRamReadOnly = false;
    s.PrgRamDisabled = (value & kRamEnable) == 0;
}

void Fme7RunTo(ConsoleBoard& board, uint64_t cycle) {
    ConsoleBoardState& s = board.State;
    const uint64_t ticks = TakeCycles(s, cycle);
    if (ticks == 0) return;
    if (ticks > s.CycleCounter && Data(board).IrqEnabled) s.Irq = true;
    s.CycleCounter = static_cast<uint32_t>(
        (s.CycleCounter + kCounterPeriod - ticks % kCounterPeriod) % kCounterPeriod);
}

uint64_t Fme7NextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || !Data(board).IrqEnabled || s.Irq) return kNoBoardEvent;
    return s.CounterCycle + s.CycleCounter + 1;
}

void Fme7Command(ConsoleBoard& board, Machine& machine, uint8_t value) {
    Fme7& d = Data(board);
    ConsoleBoardState& s = board.State;
    const int command = d.Command;
    if (command < 8) {
        SwitchChr1k(machine, static_cast<uint16_t>(command * kKb), value);
        return;
    }
    switch (command) {
        case 8:
            d.Prg6000 = value;
            MapPrg6000(board, machine);
            break;
        case 9:
        case 10:
        case 11:
            SwitchPrg8k(machine, static_cast<uint16_t>(0x8000 + (command - 9) * 0x2000),
                        value & kPrgBits);
            break;
        case 12: SetBoardMirroring(board, machine, value & 3); break;
        case 13:
            d.IrqEnabled = (value & kIrqEnable) != 0;
            s.CounterEnabled = (value & kCounterEnable) != 0;
            s.Irq = false;  // every write acknowledges
            break;
        case 14: s.CycleCounter = (s.CycleCounter & 0xFF00) | value; break;
        default: s.CycleCounter = (s.CycleCounter & 0x00FF) | static_cast<uint32_t>(value) << 8;
    }
}

void Fme7Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    Fme7& d = Data(board);
    switch (address & 0xE000) {
        case 0x8000: d.Command = value & kCommandBits; break;
        case 0xA000: Fme7Command(board, machine, value); break;
        case 0xC000: Sunsoft5bSelect(d.Sound, value); break;
        default: Sunsoft5bWrite(d.Sound, value); break;
    }
}

void Fme7RunSound(ConsoleBoard& board, SoundOutput* output, uint64_t cycle) {
    Sunsoft5bRun(Data(board).Sound, output, cycle);
}

}  // namespace

void Sunsoft3Setup(Machine& machine) {
    SixteenKbSetup(machine);
}

ConsoleBoard Sunsoft3Board(const Machine&) {
    ConsoleBoard board;
    board.Write = Sunsoft3Write;
    board.RunTo = Sunsoft3RunTo;
    board.NextEventCycle = Sunsoft3NextEventCycle;
    return board;
}

void Sunsoft4Setup(Machine& machine) {
    SixteenKbSetup(machine);
    if (machine.Cartridge.Submapper == 1) {
        machine.Log("This board's option-ROM cartridge and its licence timer are not modelled.");
    }
}

ConsoleBoard Sunsoft4Board(const Machine& machine) {
    ConsoleBoard board;
    board.Write = Sunsoft4Write;
    board.NameTables = Sunsoft4NameTables;
    board.State.PrgRamDisabled = true;  // until $F000 bit 4 switches the RAM on
    // The header's mirroring until $E000 is written.
    board.State.Extra[kSunsoft4Control] = machine.Cartridge.VerticalMirroring ? 0 : 1;
    return board;
}

void Fme7Setup(Machine& machine) {
    // Every register zero: ROM bank 0 at $6000-$DFFF, the last 8 KB at $E000, character
    // bank 0 everywhere.
    for (uint16_t window = 0x6000; window < 0xE000; window += 0x2000) {
        SwitchPrg8k(machine, window, 0);
    }
    SwitchPrg8k(machine, 0xE000, Low8(machine.PrgCount * 2 - 1));
    for (uint16_t window = 0; window < 0x2000; window += kKb) SwitchChr1k(machine, window, 0);
    machine.Mapper.LastPrgBank = machine.PrgCount - 1;
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard Fme7Board(const Machine&) {
    ConsoleBoard board;
    board.Write = Fme7Write;
    board.RunTo = Fme7RunTo;
    board.NextEventCycle = Fme7NextEventCycle;
    board.RunSound = Fme7RunSound;
    board.State.PrgRamReadOnly = true;  // ROM at $6000 until command 8 says otherwise
    Sunsoft5bReset(Data(board).Sound, 0);
    return board;
}
