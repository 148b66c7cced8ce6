// Irem G-101 (32), H3001 (65) and 74*161/161/21/138 (77); see board_irem.h.
//
// G-101, registers by A12-A15 (character banks also by A0-A2):
//   $8000-$8FFF  ...P PPPP  8 KB at $8000 (or at $C000 in mode 1)
//   $9000-$9FFF  .... ..PM  P: mode 1 puts the second-last 8 KB at $8000 and the $8000 bank
//                           at $C000; M: mirroring, 0 vertical, 1 horizontal
//   $A000-$AFFF  ...P PPPP  8 KB at $A000
//   $B000-$B007             1 KB character bank for $0000 + 1 KB * (A0-A2)
// The second-last 8 KB sits at $C000 (mode 0), the last at $E000. Major League (32.1) wires the
// name tables to the second page and has no $9000.
//
// H3001, registers by A12-A15 and A0-A2 (mask $F007):
//   $8000  8 KB at $8000 (or $C000 in mode 1); $A000  8 KB at $A000; $B000-$B007 1 KB
//   character banks; $9000 bit 7: the mode, as the G-101's; $9001 bits 7-6: 00 vertical,
//   10 horizontal, x1 one screen (first page); $9003 bit 7: the counter counts;
//   $9004: the counter loads the reload value; $9005/$9006: the reload value's high/low byte.
// Writes to $9003 and $9004 acknowledge the interrupt. The counter falls by one a cycle while
// counting; reaching zero raises the interrupt and it stays at zero.
//
// 77: $8000-$FFFF  CCCC PPPP  32 KB program bank, 2 KB character ROM bank at $0000, with bus
// conflicts. An 8 KB RAM gives the pattern windows $0800-$1FFF and the name tables at
// $2000-$27FF; $2800-$2FFF are the console's own 2 KB.
#include "cartridge/board_irem.h"

#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

constexpr uint8_t kG101PrgBits = 0x1F;
constexpr uint8_t kG101PrgMode = 0x02;
constexpr uint8_t kG101Horizontal = 0x01;

// Program banks of the G-101 and H3001: the $8000 register's bank goes to $8000 (mode 0) or
// $C000 (mode 1), the second-last 8 KB to the other; $A000's bank and the last 8 KB are plain.
void MapModePrg(Machine& machine, uint8_t bank, bool swapped) {
    const uint8_t secondLast = Low8(machine.PrgCount * 2 - 2);
    SwitchPrg8k(machine, 0x8000, swapped ? secondLast : bank);
    SwitchPrg8k(machine, 0xC000, swapped ? bank : secondLast);
    SwitchPrg8k(machine, 0xE000, Low8(machine.PrgCount * 2 - 1));
}

// The band model keeps the G-101's $8000 bank and mode where mapper 18 keeps its bank bytes.
uint8_t& G101Bank(Machine& machine) {
    return machine.Mapper.Mapper18Banks[0];
}
uint8_t& G101Mode(Machine& machine) {
    return machine.Mapper.Mapper18Banks[1];
}

void G101Banks(Machine& machine, uint16_t address, uint8_t value, bool hasModeRegister) {
    switch (address & 0xF000) {
        case 0x8000:
            G101Bank(machine) = value & kG101PrgBits;
            MapModePrg(machine, G101Bank(machine), G101Mode(machine) != 0);
            break;
        case 0x9000:
            if (!hasModeRegister) break;
            G101Mode(machine) = (value & kG101PrgMode) ? 1 : 0;
            MapModePrg(machine, G101Bank(machine), G101Mode(machine) != 0);
            SetMirroring(machine, (value & kG101Horizontal) ? 0 : 1);
            break;
        case 0xA000: SwitchPrg8k(machine, 0xA000, value & kG101PrgBits); break;
        case 0xB000:
            SwitchChr1k(machine, static_cast<uint16_t>((address & 7) * 0x400), value);
            break;
        default: break;
    }
}

void G101Write(Machine& machine, uint16_t address, uint8_t value) {
    G101Banks(machine, address, value, true);
}
void MajorLeagueWrite(Machine& machine, uint16_t address, uint8_t value) {
    G101Banks(machine, address, value, false);
}

// Registers zero but $A000's (bank 1), as the H3001 powers on; the G-101 the same.
void ModeBoardSetup(Machine& machine, MapperWriteProc handler) {
    DefaultMap(machine);
    G101Bank(machine) = 0;
    G101Mode(machine) = 0;
    MapModePrg(machine, 0, false);
    SwitchPrg8k(machine, 0xA000, 1);
    machine.Mapper.MapperWrite = handler;
}

// --- H3001 -------------------------------------------------------------------------------------

// State.Extra: the $8000 bank and the mode.
constexpr int kH3001Bank = 0;
constexpr int kH3001Mode = 1;
constexpr uint8_t kH3001ModeBit = 0x80;
constexpr uint8_t kH3001CountBit = 0x80;

void H3001RunTo(ConsoleBoard& board, uint64_t cycle) {
    ConsoleBoardState& s = board.State;
    const uint64_t elapsed = TakeCycles(s, cycle);
    if (elapsed == 0 || s.CycleCounter == 0) return;
    if (elapsed >= s.CycleCounter) {
        s.CycleCounter = 0;  // it stops at zero
        s.Irq = true;
        return;
    }
    s.CycleCounter -= static_cast<uint32_t>(elapsed);
}

uint64_t H3001NextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || s.CycleCounter == 0 || s.Irq) return kNoBoardEvent;
    return s.CounterCycle + s.CycleCounter;
}

void H3001Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    switch (address & 0xF007) {
        case 0x9000:
            s.Extra[kH3001Mode] = (value & kH3001ModeBit) ? 1 : 0;
            MapModePrg(machine, s.Extra[kH3001Bank], s.Extra[kH3001Mode] != 0);
            return;
        case 0x9001: SetBoardMirroring(board, machine, (value & 0x40) ? 2 : (value >> 7)); return;
        case 0x9003:
            s.CounterEnabled = (value & kH3001CountBit) != 0;
            s.Irq = false;
            return;
        case 0x9004:
            s.CycleCounter = s.CycleLatch;
            s.Irq = false;
            return;
        case 0x9005:
            s.CycleLatch = (s.CycleLatch & 0x00FF) | static_cast<uint32_t>(value) << 8;
            return;
        case 0x9006: s.CycleLatch = (s.CycleLatch & 0xFF00) | value; return;
        default: break;
    }
    switch (address & 0xF000) {
        case 0x8000:
            s.Extra[kH3001Bank] = value;
            MapModePrg(machine, value, s.Extra[kH3001Mode] != 0);
            break;
        case 0xA000: SwitchPrg8k(machine, 0xA000, value); break;
        case 0xB000:
            SwitchChr1k(machine, static_cast<uint16_t>((address & 7) * 0x400), value);
            break;
        default: break;
    }
}

// --- 77 ----------------------------------------------------------------------------------------

constexpr int kRomWindows = 2;          // $0000-$07FF: the character ROM bank
constexpr uint8_t kRamWindows = 0xFC;   // $0800-$1FFF: the board's RAM
constexpr size_t kBoardNameTables = 0;  // VideoRam offset of the RAM's name-table 2 KB
constexpr size_t kConsoleNameTables = 0x2000;

// The board's 8 KB RAM is VideoRam $0000-$1FFF (free: the cartridge has character ROM): its
// first 2 KB are the name tables at $2000-$27FF, the rest the pattern windows $0800-$1FFF.
void Irem77MapChr(Machine& machine, uint8_t bank) {
    SwitchChr1k(machine, 0x0000, Low8(bank * 2));
    SwitchChr1k(machine, 0x0400, Low8(bank * 2 + 1));
    for (int k = kRomWindows; k < 8; ++k) machine.PpuPages[k] = machine.VideoRam + k * 0x400;
}

void Irem77Write(Machine& machine, uint16_t address, uint8_t value) {
    value &= machine.CpuPages[address >> 13][address & 0x1FFF];  // bus conflicts
    SwitchPrg32k(machine, 0x8000, value & 0x0F);
    Irem77MapChr(machine, static_cast<uint8_t>(value >> 4));
}

void Irem77NameTables(ConsoleBoard&, Machine& machine, uint8_t* pages[4]) {
    pages[0] = machine.VideoRam + kBoardNameTables;
    pages[1] = machine.VideoRam + kBoardNameTables + 0x400;
    pages[2] = machine.VideoRam + kConsoleNameTables;
    pages[3] = machine.VideoRam + kConsoleNameTables + 0x400;
}

}  // namespace

void IremG101Setup(Machine& machine) {
    ModeBoardSetup(machine, G101Write);
}

void IremMajorLeagueSetup(Machine& machine) {
    ModeBoardSetup(machine, MajorLeagueWrite);
}

ConsoleBoard IremMajorLeagueBoard(const Machine&) {
    ConsoleBoard board;
    board.State.OneScreen = 1;  // the name tables' A10 tied high
    return board;
}

void IremH3001Setup(Machine& machine) {
    ModeBoardSetup(machine, IgnoreMapperWrites);
}

ConsoleBoard IremH3001Board(const Machine&) {
    ConsoleBoard board;
    board.Write = H3001Write;
    board.RunTo = H3001RunTo;
    board.NextEventCycle = H3001NextEventCycle;
    return board;
}

void Irem77Setup(Machine& machine) {
    SwitchPrg32k(machine, 0x8000, 0);
    Irem77MapChr(machine, 0);
    machine.Mapper.MapperWrite = Irem77Write;
}

ConsoleBoard Irem77Board(const Machine&) {
    ConsoleBoard board;
    board.NameTables = Irem77NameTables;
    board.State.ChrWritable = kRamWindows;
    return board;
}
