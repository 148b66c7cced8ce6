// Mapper 4 (MMC3) in the console model: the eight bank registers with the bank-select modes
// applied at once, and the scanline counter clocked by the picture unit's A12, as the common
// revision of the chip behaves.
#include <algorithm>

#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

// Bank select ($8000): bits 0-2 name the register that $8001 fills.
constexpr uint8_t kRegisterMask = 0x07;
constexpr uint8_t kPrgModeBit = 0x40;    // R6 at $C000, the second-last bank at $8000
constexpr uint8_t kChrInvertBit = 0x80;  // the 2 KB banks at $1000, the 1 KB banks at $0000
constexpr uint16_t kChrInversion = 0x1000;
// Where the registers live in ConsoleBoardState::Extra.
constexpr int kSelect = 8;  // Extra[0..7] hold R0-R7

// The counter's A12 filter: a rise counts only after A12 stayed low over falling edges of M2,
// one at the end of each processor cycle (every third picture dot). The chip wants three. The
// 2C02 puts the next pattern address on the bus at dot 0; the picture unit here keeps the
// name-table address there, so with the background at $1000 A12 is low for the nine dots 337-4
// and three edges would clock the counter a second time on each line. Asking for a fourth
// rejects those nine dots; the other low stretches of rendering are 4 dots or at least 12.
// (A program holding A12 low through $2006 for exactly three cycles would clock the chip and
// not this board.)
constexpr uint64_t kFilterFalls = 4;
constexpr uint64_t kDotsPerCycle = 3;
// How soon rendering can clock the counter, for NextPictureDot. Rises the processor causes
// through $2006 and $2007, and its changes to the picture unit's set-up, happen at its own
// accesses, after which the console asks again; so this is about rendering left alone. The
// first rise after rendering was off (vertical blank, or rendering turned on mid-frame) may
// clock it anywhere in a line; so may the first of the steady clocks after `now`. Rendering
// fetches in 8-dot slots (two name-table-side fetches, then two pattern bytes), so two rises
// that both pass the filter are at least two slots apart.
constexpr uint64_t kMinDotsBetweenClocks = 16;
// With 8x8 sprites steady rendering clocks it once a line, at the same dot of every line (the
// background at $1000 at dot 325, sprites at $1000 at dot 261): a line apart, 340 dots over
// the short pre-render line of odd frames.
constexpr uint64_t kDotsBetweenLineClocks = 340;
// With 8x16 sprites each slot fetches from the table its tile names (an empty slot from $1000),
// so the sprite fetches (dots 257-320) and the rise at dot 325 may clock it up to four times a
// line, at dots 261-325 of it.
constexpr uint64_t kMaxTallClocksPerLine = 4;
constexpr uint64_t kTallClockSpan = 325 - 261;
constexpr uint64_t kLineDots = 341;

void MapChrRegister(const ConsoleBoardState& s, Machine& machine, int r) {
    const uint16_t invert = (s.Extra[kSelect] & kChrInvertBit) ? kChrInversion : 0;
    const auto map = [&](uint16_t window, int bank) {
        SwitchChr1k(machine, static_cast<uint16_t>(window ^ invert), Low8(bank));
    };
    const uint8_t v = s.Extra[r];
    switch (r) {
        case 0:
            map(0x0000, v & 0xFE);
            map(0x0400, v | 1);
            break;
        case 1:
            map(0x0800, v & 0xFE);
            map(0x0C00, v | 1);
            break;
        default: map(static_cast<uint16_t>(0x1000 + (r - 2) * 0x400), v); break;
    }
}

void MapPrg(const ConsoleBoardState& s, Machine& machine) {
    const int secondLast = machine.PrgCount * 2 - 2;
    const bool swapped = (s.Extra[kSelect] & kPrgModeBit) != 0;
    SwitchPrg8k(machine, 0x8000, Low8(swapped ? secondLast : s.Extra[6]));
    SwitchPrg8k(machine, 0xA000, s.Extra[7]);
    SwitchPrg8k(machine, 0xC000, Low8(swapped ? s.Extra[6] : secondLast));
    SwitchPrg8k(machine, 0xE000, Low8(secondLast + 1));
}

void Clock(ConsoleBoardState& s) {
    if (s.Mmc3Counter == 0 || s.Mmc3Reload) {
        s.Mmc3Counter = s.Mmc3Latch;
        s.Mmc3Reload = false;
    } else {
        --s.Mmc3Counter;
    }
    // This revision raises the interrupt whenever the counter is zero after a clock, also
    // when a latch of 0 reloads it every time.
    if (s.Mmc3Counter == 0 && s.Mmc3IrqEnabled) s.Irq = true;
}

void Mmc3Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    switch (address & 0xE001) {
        case 0x8000: {
            const uint8_t changed = static_cast<uint8_t>(s.Extra[kSelect] ^ value);
            s.Extra[kSelect] = value;
            if (changed & kChrInvertBit) {
                for (int r = 0; r < 6; ++r) MapChrRegister(s, machine, r);
            }
            if (changed & kPrgModeBit) MapPrg(s, machine);
            break;
        }
        case 0x8001: {
            const int r = s.Extra[kSelect] & kRegisterMask;
            s.Extra[r] = value;
            if (r < 6) {
                MapChrRegister(s, machine, r);
            } else {
                MapPrg(s, machine);
            }
            break;
        }
        case 0xA000: SetBoardMirroring(board, machine, value & 1); break;
        case 0xA001: break;  // program RAM protection: the RAM is always there
        case 0xC000: s.Mmc3Latch = value; break;
        case 0xC001:
            s.Mmc3Counter = 0;
            s.Mmc3Reload = true;
            break;
        case 0xE000:
            s.Mmc3IrqEnabled = false;
            s.Irq = false;
            break;
        default: s.Mmc3IrqEnabled = true; break;
    }
}

void Mmc3A12Changed(ConsoleBoard& board, bool high, uint64_t dot) {
    ConsoleBoardState& s = board.State;
    if (!high) {
        s.A12High = false;
        s.A12LowSince = dot;
        return;
    }
    if (s.A12High) return;
    s.A12High = true;
    const uint64_t falls = dot / kDotsPerCycle - s.A12LowSince / kDotsPerCycle;
    if (falls >= kFilterFalls) Clock(s);
}

// Clocks from now until the one that raises the interrupt.
uint64_t ClocksToInterrupt(const ConsoleBoardState& s) {
    if (s.Mmc3Counter == 0 || s.Mmc3Reload) return s.Mmc3Latch == 0 ? 1 : s.Mmc3Latch + 1u;
    return s.Mmc3Counter;
}

// While the interrupt is one clock away the picture unit is run a processor cycle at a time,
// so that the cycle whose sample sees it is the one the chips would give; before that, only up
// to the earliest dot at which enough rises to get there could have come.
uint64_t Mmc3NextPictureDot(const ConsoleBoard& board, uint64_t now, bool tallSprites) {
    const ConsoleBoardState& s = board.State;
    if (!s.Mmc3IrqEnabled || s.Irq) return kNoBoardEvent;
    const uint64_t clocks = ClocksToInterrupt(s);
    uint64_t wait = (clocks - 1) * kMinDotsBetweenClocks;
    if (clocks > 2) {
        const uint64_t steady = clocks - 2;  // after the first of the steady clocks
        if (!tallSprites) {
            wait = std::max(wait, steady * kDotsBetweenLineClocks);
        } else if (const uint64_t lines = steady / kMaxTallClocksPerLine; lines > 0) {
            wait = std::max(wait, lines * kLineDots - kTallClockSpan);
        }
    }
    return now + wait + 1;  // the dot that rises has run
}

}  // namespace

ConsoleBoard Mmc3Board() {
    ConsoleBoard board;
    board.Write = Mmc3Write;
    board.A12Changed = Mmc3A12Changed;
    board.NextPictureDot = Mmc3NextPictureDot;
    // The registers power on with no defined contents: these show the first 8 KB of characters
    // in order and program banks 0 and 1 until the program sets its own.
    const uint8_t registers[8] = {0, 2, 4, 5, 6, 7, 0, 1};
    std::copy(std::begin(registers), std::end(registers), board.State.Extra);
    return board;
}
