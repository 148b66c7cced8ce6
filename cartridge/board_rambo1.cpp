// Tengen RAMBO-1, mapper 64 (board 800032) and mapper 158 (board 800037).
//
// An MMC3 relative with sixteen bank registers: R0-R7 as on the MMC3, R8 and R9 for the extra
// 1 KB character banks at $0400 and $0C00 when bit 5 of the bank select asks for eight 1 KB
// banks, and RF for a third switchable program bank. Its interrupt counter is clocked either
// by the picture unit's A12 rises (through the same filter as the MMC3's) or by every fourth
// processor cycle, and raises the interrupt a little later than the MMC3 would: two processor
// cycles after the clocking A12 rise, one cycle after the clocking fourth cycle.
//
// Counter rules, per clock: after a write to $C001 the counter is loaded with the latch plus
// one; otherwise a counter at zero is loaded with the latch; then it counts down, and reaching
// zero with interrupts enabled raises the interrupt. So the first interrupt comes latch + 1
// clocks after $C001, the next ones every latch clocks (256 for a latch of 0).
//
// Mapper 158 wires each name table to the character RAM page that bit 7 of the bank register
// for the matching 1 KB pattern window ($0000, $0400, $0800, $0C00) names; its $A000 is unused.
#include "cartridge/board_rambo1.h"

#include <algorithm>

#include "cartridge/a12_filter.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

// Bank select ($8000, even addresses).
constexpr uint8_t kRegisterMask = 0x0F;
constexpr uint8_t kOneKbBit = 0x20;      // K: eight 1 KB character banks (R8, R9 used)
constexpr uint8_t kPrgModeBit = 0x40;    // P: RF at $8000, R6 at $A000, R7 at $C000
constexpr uint8_t kChrInvertBit = 0x80;  // C: the pattern halves swapped
constexpr uint16_t kChrInversion = 0x1000;
constexpr uint8_t kCycleModeBit = 0x01;      // $C001 bit 0: count processor cycles
constexpr uint8_t kNameTablePageBit = 0x80;  // mapper 158: a character register's bit 7

constexpr uint64_t kCyclesPerCycleClock = 4;
// Delay from the clock that reaches zero to the interrupt, in processor cycles as RunTo counts
// them (the clock's own cycle is counted in the catch-up to the next one).
constexpr uint64_t kCycleModeDelay = 2;  // one more M2 edge than a plain counter
constexpr uint64_t kA12ModeDelay = 2;    // the second M2 fall after the A12 rise
constexpr uint64_t kNoCycle = UINT64_MAX;

// The picture-unit look-ahead, as for the MMC3 (see console_mmc3.cpp, whose constants these
// repeat); the A12 filter is the MMC3's (cartridge/a12_filter.h).
constexpr uint64_t kMinDotsBetweenClocks = 16;
constexpr uint64_t kDotsBetweenLineClocks = 340;
constexpr uint64_t kMaxTallClocksPerLine = 4;
constexpr uint64_t kTallClockSpan = 325 - 261;
constexpr uint64_t kLineDots = 341;

struct Rambo1 {
    uint8_t Registers[16];  // R0-RF
    uint8_t Select;
    uint8_t Latch;
    uint16_t Counter;  // up to latch + 1
    bool Reload;       // $C001 written since the last clock
    bool Enabled;
    bool CycleMode;
    bool NameTablesFromChr;  // mapper 158
    uint8_t Prescaler;       // processor cycles towards the next clock in cycle mode
    uint64_t PendingIrq;     // the cycle whose catch-up raises the interrupt; kNoCycle: none
    uint8_t WindowBank[8];   // the character bank each 1 KB pattern window shows
};

Rambo1& Data(ConsoleBoard& board) {
    return BoardData<Rambo1>(board.State);
}
const Rambo1& Data(const ConsoleBoard& board) {
    return BoardData<Rambo1>(board.State);
}

void MapChr(Rambo1& r, Machine& machine) {
    const uint16_t invert = (r.Select & kChrInvertBit) ? kChrInversion : 0;
    const uint8_t* reg = r.Registers;
    uint8_t banks[8];
    if (r.Select & kOneKbBit) {
        banks[0] = reg[0], banks[1] = reg[8], banks[2] = reg[1], banks[3] = reg[9];
    } else {
        banks[0] = reg[0] & 0xFE, banks[1] = reg[0] | 1;
        banks[2] = reg[1] & 0xFE, banks[3] = reg[1] | 1;
    }
    for (int k = 0; k < 4; ++k) banks[4 + k] = reg[2 + k];
    for (int k = 0; k < 8; ++k) {
        const auto window = static_cast<uint16_t>((k * 0x400) ^ invert);
        r.WindowBank[window >> 10] = banks[k];
        SwitchChr1k(machine, window, banks[k]);
    }
}

void MapPrg(const Rambo1& r, Machine& machine) {
    const uint8_t* reg = r.Registers;
    const bool swapped = (r.Select & kPrgModeBit) != 0;
    SwitchPrg8k(machine, 0x8000, swapped ? reg[15] : reg[6]);
    SwitchPrg8k(machine, 0xA000, swapped ? reg[6] : reg[7]);
    SwitchPrg8k(machine, 0xC000, swapped ? reg[7] : reg[15]);
    SwitchPrg8k(machine, 0xE000, Low8(machine.PrgCount * 2 - 1));
}

// Clocks from the counter's state until the one that reaches zero.
uint64_t ClocksToZero(const Rambo1& r) {
    if (r.Reload) return r.Latch + 1u;
    if (r.Counter == 0) return r.Latch == 0 ? 256u : r.Latch;
    return r.Counter;
}

// `clocks` clocks at once; true when one of them reached zero.
bool Clock(Rambo1& r, uint64_t clocks) {
    if (clocks == 0) return false;
    const uint64_t toZero = ClocksToZero(r);
    if (clocks < toZero) {
        // Not reaching zero: the first clock may load the counter, the rest count down.
        if (r.Reload) {
            r.Counter = static_cast<uint16_t>(r.Latch + 1);
        } else if (r.Counter == 0) {
            r.Counter = r.Latch == 0 ? 256 : r.Latch;
        }
        r.Reload = false;
        r.Counter = static_cast<uint16_t>(r.Counter - clocks);
        return false;
    }
    // Zero is reached; the clocks after it run round the period of the latch.
    r.Reload = false;
    const uint64_t period = r.Latch == 0 ? 256u : r.Latch;
    const uint64_t after = (clocks - toZero) % period;
    r.Counter = static_cast<uint16_t>(after == 0 ? 0 : period - after);
    return true;
}

// The catch-up to `cycle`: cycle-mode clocks, then an interrupt whose time has come.
void Rambo1RunTo(ConsoleBoard& board, uint64_t cycle) {
    Rambo1& r = Data(board);
    ConsoleBoardState& s = board.State;
    if (cycle > s.CounterCycle) {
        const uint64_t ticks = cycle - s.CounterCycle;
        if (r.CycleMode) {
            const uint64_t untilFirst = kCyclesPerCycleClock - r.Prescaler;
            const uint64_t clocks = ticks >= untilFirst ? 1 + (ticks - untilFirst) / 4 : 0;
            if (r.Enabled && r.PendingIrq == kNoCycle && clocks >= ClocksToZero(r)) {
                // The tick of the clock that reaches zero, and the interrupt after it.
                const uint64_t zeroTick =
                    s.CounterCycle + untilFirst - 1 + (ClocksToZero(r) - 1) * kCyclesPerCycleClock;
                r.PendingIrq = zeroTick + kCycleModeDelay;
            }
            Clock(r, clocks);
            r.Prescaler = static_cast<uint8_t>((r.Prescaler + ticks) % kCyclesPerCycleClock);
        }
        s.CounterCycle = cycle;
    }
    if (r.PendingIrq != kNoCycle && r.PendingIrq <= cycle) {
        r.PendingIrq = kNoCycle;
        if (r.Enabled) s.Irq = true;
    }
}

uint64_t Rambo1NextEventCycle(const ConsoleBoard& board) {
    const Rambo1& r = Data(board);
    const ConsoleBoardState& s = board.State;
    if (r.PendingIrq != kNoCycle) return r.PendingIrq;
    if (!r.CycleMode || !r.Enabled || s.Irq) return kNoBoardEvent;
    const uint64_t untilFirst = kCyclesPerCycleClock - r.Prescaler;
    return s.CounterCycle + untilFirst - 1 + (ClocksToZero(r) - 1) * kCyclesPerCycleClock +
           kCycleModeDelay;
}

void Rambo1A12Changed(ConsoleBoard& board, bool high, uint64_t dot) {
    Rambo1& r = Data(board);
    if (!A12RisePassesFilter(board.State, high, dot) || r.CycleMode) return;
    if (Clock(r, 1) && r.Enabled && r.PendingIrq == kNoCycle) {
        // The processor cycle of the dot, near enough: the chip's own delay varies by more
        // with the alignment of the two clocks.
        r.PendingIrq = dot / kDotsPerM2Cycle + kA12ModeDelay;
    }
}

// How far the picture unit must run before the counter could reach zero (as for the MMC3);
// the interrupt then waits for its cycle through NextEventCycle.
uint64_t Rambo1NextPictureDot(const ConsoleBoard& board, uint64_t now, bool tallSprites) {
    const Rambo1& r = Data(board);
    if (r.CycleMode || !r.Enabled || board.State.Irq || r.PendingIrq != kNoCycle) {
        return kNoBoardEvent;
    }
    const uint64_t clocks = ClocksToZero(r);
    uint64_t wait = (clocks - 1) * kMinDotsBetweenClocks;
    if (clocks > 2) {
        const uint64_t steady = clocks - 2;
        if (!tallSprites) {
            wait = std::max(wait, steady * kDotsBetweenLineClocks);
        } else if (const uint64_t lines = steady / kMaxTallClocksPerLine; lines > 0) {
            wait = std::max(wait, lines * kLineDots - kTallClockSpan);
        }
    }
    return now + wait + 1;
}

void Rambo1Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    Rambo1& r = Data(board);
    ConsoleBoardState& s = board.State;
    switch (address & 0xE001) {
        case 0x8000: {
            const uint8_t changed = static_cast<uint8_t>(r.Select ^ value);
            r.Select = value;
            if (changed & (kChrInvertBit | kOneKbBit)) MapChr(r, machine);
            if (changed & kPrgModeBit) MapPrg(r, machine);
            break;
        }
        case 0x8001: {
            const int index = r.Select & kRegisterMask;
            r.Registers[index] = value;
            if (index == 6 || index == 7 || index == 15) {
                MapPrg(r, machine);
            } else if (index < 6 || index == 8 || index == 9) {
                MapChr(r, machine);
            }
            break;
        }
        case 0xA000:
            if (!r.NameTablesFromChr) SetBoardMirroring(board, machine, value & 1);
            break;
        case 0xA001: break;  // nothing on these boards
        case 0xC000: r.Latch = value; break;
        case 0xC001:
            r.CycleMode = (value & kCycleModeBit) != 0;
            r.Reload = true;
            r.Prescaler = 0;  // cycle mode counts its four cycles from here
            break;
        case 0xE000:
            r.Enabled = false;
            r.PendingIrq = kNoCycle;
            s.Irq = false;
            break;
        default: r.Enabled = true; break;
    }
}

void Tengen800037NameTables(ConsoleBoard& board, Machine& machine, uint8_t* pages[4]) {
    const Rambo1& r = Data(board);
    for (int k = 0; k < 4; ++k) {
        const int page = (r.WindowBank[k] & kNameTablePageBit) ? 1 : 0;
        pages[k] = machine.VideoRam + 0x2000 + page * 0x400;
    }
}

ConsoleBoard MakeRambo1(bool nameTablesFromChr) {
    ConsoleBoard board;
    board.Write = Rambo1Write;
    board.RunTo = Rambo1RunTo;
    board.NextEventCycle = Rambo1NextEventCycle;
    board.A12Changed = Rambo1A12Changed;
    board.NextPictureDot = Rambo1NextPictureDot;
    Rambo1& r = Data(board);
    r.PendingIrq = kNoCycle;
    r.NameTablesFromChr = nameTablesFromChr;
    // Registers at zero: every pattern window shows bank 0 or 1, as Rambo1Setup maps them.
    r.WindowBank[1] = r.WindowBank[3] = 1;
    if (nameTablesFromChr) board.NameTables = Tengen800037NameTables;
    return board;
}

}  // namespace

void Rambo1Setup(Machine& machine) {
    // Bank select and all registers zero: R0 and R1 as 2 KB pairs (0, 1), R2-R5 bank 0,
    // program banks 0 at $8000-$DFFF and the last at $E000.
    SwitchChr1k(machine, 0x0000, 0);
    SwitchChr1k(machine, 0x0400, 1);
    SwitchChr1k(machine, 0x0800, 0);
    SwitchChr1k(machine, 0x0C00, 1);
    for (uint16_t window = 0x1000; window < 0x2000; window += 0x400) {
        SwitchChr1k(machine, window, 0);
    }
    for (uint16_t window = 0x8000; window < 0xE000; window += 0x2000) {
        SwitchPrg8k(machine, window, 0);
    }
    SwitchPrg8k(machine, 0xE000, Low8(machine.PrgCount * 2 - 1));
    machine.Mapper.LastPrgBank = machine.PrgCount - 1;
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard Rambo1Board(const Machine&) {
    return MakeRambo1(false);
}

ConsoleBoard Tengen800037Board(const Machine&) {
    return MakeRambo1(true);
}
