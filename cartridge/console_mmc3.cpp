// The MMC3 family in the console model: the eight bank registers with the bank-select modes
// applied at once, the scanline counter clocked by the picture unit's A12, and the program RAM's
// enable and write protection ($A001). The boards:
//   mapper 4, TxROM and its kin: the common revision's counter (an interrupt whenever a clock
//     leaves it at zero); four-screen boards through the header's bit;
//   mapper 4 submapper 4: the older chip (MMC3A), whose interrupt needs the counter to count
//     down to zero (or a reload asked for through $C001), not a reload of zero;
//   mapper 4 submapper 1: MMC6, with 1 KB of RAM of its own at $7000-$7FFF (mirrored), switched
//     on by $8000 bit 5 and read/write-enabled per 512-byte half by $A001;
//   mapper 118, TxSROM: bit 7 of a character bank picks the console's name-table page for the
//     name tables that its window's address lines select;
//   mapper 119, TQROM: bit 6 of a character bank picks the board's 8 KB of character RAM.
#include <algorithm>
#include <cstring>

#include "cartridge/a12_filter.h"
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
constexpr int kVariant = 9;
constexpr int kProtect = 10;  // the last $A001 value
enum Variant : uint8_t { kTxrom = 0, kMmc3a = 1, kMmc6 = 2, kTxsrom = 3, kTqrom = 4 };

// $A001 on MMC3.
constexpr uint8_t kRamEnableBit = 0x80;
constexpr uint8_t kRamWriteProtectBit = 0x40;
// MMC6: $8000 bit 5 switches its RAM on; $A001 bits 7/6 let the upper 512-byte half
// ($7200-$73FF) be read/written, bits 5/4 the lower ($7000-$71FF).
constexpr uint8_t kMmc6RamOnBit = 0x20;
constexpr uint8_t kMmc6ReadHigh = 0x80;
constexpr uint8_t kMmc6WriteHigh = 0x40;
constexpr uint8_t kMmc6ReadLow = 0x20;
constexpr uint8_t kMmc6WriteLow = 0x10;
// MMC6's RAM in Machine::BoardPrgRam: the 1 KB itself first (the part a battery keeps), then,
// 8 KB in (states resolve pages at whole 8 KB banks), the page shown at $6000-$7FFF, rebuilt
// from it whenever what may be read changes.
constexpr uint32_t kMmc6Ram = 0x400;
constexpr uint32_t kMmc6Half = 0x200;
constexpr uint32_t kMmc6View = 0x2000;
constexpr uint32_t kMmc6ViewAt = 0x2000;
constexpr uint32_t kMmc6ViewRam = 0x1000;  // $7000 in the page
// TxSROM and TQROM's bank bits.
constexpr uint8_t kNameTablePageBit = 0x80;
constexpr uint8_t kChrRamBit = 0x40;
constexpr uint8_t kChrRamBanks = 0x07;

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

void MapChrRegister(ConsoleBoardState& s, Machine& machine, int r) {
    const uint16_t invert = (s.Extra[kSelect] & kChrInvertBit) ? kChrInversion : 0;
    const bool tqrom = s.Extra[kVariant] == kTqrom;
    const auto map = [&](uint16_t window, int bank) {
        const uint16_t address = static_cast<uint16_t>(window ^ invert);
        const int k = address >> 10;
        if (tqrom && (bank & kChrRamBit)) {
            machine.PpuPages[k] = machine.VideoRam + (bank & kChrRamBanks) * 0x400;
            s.ChrWritable = static_cast<uint8_t>(s.ChrWritable | 1 << k);
            return;
        }
        if (tqrom) s.ChrWritable = static_cast<uint8_t>(s.ChrWritable & ~(1 << k));
        SwitchChr1k(machine, address, Low8(bank));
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
    const bool counted = s.Mmc3Counter != 0 && !s.Mmc3Reload;
    const bool asked = s.Mmc3Reload;
    if (!counted) {
        s.Mmc3Counter = s.Mmc3Latch;
        s.Mmc3Reload = false;
    } else {
        --s.Mmc3Counter;
    }
    // The common revision raises the interrupt whenever the counter is zero after a clock,
    // also when a latch of 0 reloads it every time; the older one only when it counted down
    // to zero or the program asked for the reload.
    const bool older = s.Extra[kVariant] == kMmc3a;
    if (s.Mmc3Counter == 0 && s.Mmc3IrqEnabled && (!older || counted || asked)) s.Irq = true;
}

// MMC6: the page at $6000-$7FFF from the 1 KB, as $8000 and $A001 let it be read (a half not
// readable reads zero while the other is; neither: open bus). $6000-$6FFF answers nothing.
void ShowMmc6Ram(ConsoleBoardState& s, Machine& machine) {
    if (machine.BoardPrgRam.size() < kMmc6ViewAt + kMmc6View) return;
    uint8_t* ram = machine.BoardPrgRam.data();
    uint8_t* view = ram + kMmc6ViewAt;
    machine.CpuPages[3] = view;
    const uint8_t p = s.Extra[kProtect];
    const bool on = (s.Extra[kSelect] & kMmc6RamOnBit) != 0;
    const bool readable[2] = {(p & kMmc6ReadLow) != 0, (p & kMmc6ReadHigh) != 0};
    s.PrgRamDisabled = !on || (!readable[0] && !readable[1]);
    s.PrgRamReadOnly = true;  // writes reach the RAM through the board (Mmc6WriteRam)
    std::memset(view, 0, kMmc6ViewRam);
    for (uint32_t at = kMmc6ViewRam; at < kMmc6View; at += kMmc6Half) {
        const uint32_t half = (at / kMmc6Half) & 1;
        if (readable[half]) {
            std::memcpy(view + at, ram + half * kMmc6Half, kMmc6Half);
        } else {
            std::memset(view + at, 0, kMmc6Half);
        }
    }
}

void Mmc6WriteRam(ConsoleBoardState& s, Machine& machine, uint16_t address, uint8_t value) {
    if (address < 0x7000 || machine.BoardPrgRam.size() < kMmc6ViewAt + kMmc6View) return;
    const uint8_t p = s.Extra[kProtect];
    const uint32_t half = (address >> 9) & 1;
    const bool readable = (p & (half ? kMmc6ReadHigh : kMmc6ReadLow)) != 0;
    const bool writable = (p & (half ? kMmc6WriteHigh : kMmc6WriteLow)) != 0;
    // A half takes writes only while it can also be read.
    if (!(s.Extra[kSelect] & kMmc6RamOnBit) || !readable || !writable) return;
    uint8_t* ram = machine.BoardPrgRam.data();
    const uint32_t offset = half * kMmc6Half + (address & (kMmc6Half - 1));
    ram[offset] = value;
    for (uint32_t at = kMmc6ViewRam; at < kMmc6View; at += kMmc6Ram) {
        ram[kMmc6ViewAt + at + offset] = value;
    }
}

void ApplyProtect(ConsoleBoardState& s, Machine& machine) {
    if (s.Extra[kVariant] == kMmc6) {
        ShowMmc6Ram(s, machine);
        return;
    }
    const uint8_t p = s.Extra[kProtect];
    s.PrgRamDisabled = (p & kRamEnableBit) == 0;
    s.PrgRamReadOnly = (p & kRamWriteProtectBit) != 0;
}

void Mmc3Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    if (address < 0x8000) {
        Mmc6WriteRam(s, machine, address, value);  // MMC6 only hears $6000-$7FFF
        return;
    }
    switch (address & 0xE001) {
        case 0x8000: {
            const uint8_t changed = static_cast<uint8_t>(s.Extra[kSelect] ^ value);
            s.Extra[kSelect] = value;
            if (changed & kChrInvertBit) {
                for (int r = 0; r < 6; ++r) MapChrRegister(s, machine, r);
            }
            if (changed & kPrgModeBit) MapPrg(s, machine);
            if ((changed & kMmc6RamOnBit) && s.Extra[kVariant] == kMmc6) ShowMmc6Ram(s, machine);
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
        case 0xA000:
            // TxSROM wires its name tables through the character banks instead.
            if (s.Extra[kVariant] != kTxsrom) SetBoardMirroring(board, machine, value & 1);
            break;
        case 0xA001:
            // MMC6 takes its protection only while its RAM is on.
            if (s.Extra[kVariant] == kMmc6 && !(s.Extra[kSelect] & kMmc6RamOnBit)) break;
            s.Extra[kProtect] = value;
            ApplyProtect(s, machine);
            break;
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

// The counter counts the rises of A12 that pass its filter (cartridge/a12_filter.h).
void Mmc3A12Changed(ConsoleBoard& board, bool high, uint64_t dot) {
    if (A12RisePassesFilter(board.State, high, dot)) Clock(board.State);
}

// Clocks from now until the one that raises the interrupt; 0: none will.
uint64_t ClocksToInterrupt(const ConsoleBoardState& s) {
    if (s.Mmc3Counter == 0 || s.Mmc3Reload) {
        if (s.Mmc3Latch != 0) return s.Mmc3Latch + 1u;
        // The older chip ignores the reloads of zero it was not asked for.
        return s.Extra[kVariant] == kMmc3a && !s.Mmc3Reload ? 0 : 1;
    }
    return s.Mmc3Counter;
}

// While the interrupt is one clock away the picture unit is run a processor cycle at a time,
// so that the cycle whose sample sees it is the one the chips would give; before that, only up
// to the earliest dot at which enough rises to get there could have come.
uint64_t Mmc3NextPictureDot(const ConsoleBoard& board, uint64_t now, bool tallSprites) {
    const ConsoleBoardState& s = board.State;
    if (!s.Mmc3IrqEnabled || s.Irq) return kNoBoardEvent;
    const uint64_t clocks = ClocksToInterrupt(s);
    if (clocks == 0) return kNoBoardEvent;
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

// TxSROM: each name table shows the console's page that bit 7 of the bank in the pattern
// window with the same address lines (A10-A11) names.
void TxsromNameTables(ConsoleBoard& board, Machine& machine, uint8_t* pages[4]) {
    const ConsoleBoardState& s = board.State;
    const bool inverted = (s.Extra[kSelect] & kChrInvertBit) != 0;
    for (int q = 0; q < 4; ++q) {
        const uint8_t bank = inverted ? s.Extra[2 + q] : s.Extra[q >> 1];
        pages[q] = machine.VideoRam + 0x2000 + ((bank & kNameTablePageBit) ? 0x400 : 0);
    }
}

ConsoleBoard Mmc3Variant(Variant variant) {
    ConsoleBoard board;
    board.Write = Mmc3Write;
    board.A12Changed = Mmc3A12Changed;
    board.NextPictureDot = Mmc3NextPictureDot;
    // The registers power on with no defined contents: these show the first 8 KB of characters
    // in order and program banks 0 and 1 until the program sets its own.
    const uint8_t registers[8] = {0, 2, 4, 5, 6, 7, 0, 1};
    std::copy(std::begin(registers), std::end(registers), board.State.Extra);
    board.State.Extra[kVariant] = variant;
    // The RAM starts switched on and writable, as games that never write $A001 expect.
    board.State.Extra[kProtect] = kRamEnableBit;
    if (variant == kMmc6) {
        board.State.RegistersAt6000 = true;
        board.State.Extra[kProtect] = 0;
        board.State.PrgRamDisabled = true;  // until $8000 bit 5 and $A001 switch it on
        board.State.PrgRamReadOnly = true;
    }
    if (variant == kTxsrom) board.NameTables = TxsromNameTables;
    return board;
}

}  // namespace

ConsoleBoard Mmc3Board() {
    return Mmc3Variant(kTxrom);
}
ConsoleBoard Mmc3aBoard() {
    return Mmc3Variant(kMmc3a);
}
ConsoleBoard Mmc6Board() {
    return Mmc3Variant(kMmc6);
}
ConsoleBoard TxsromBoard() {
    return Mmc3Variant(kTxsrom);
}
ConsoleBoard TqromBoard() {
    return Mmc3Variant(kTqrom);
}

void Mmc6Memories(Machine& machine) {
    machine.BoardPrgRam.assign(kMmc6ViewAt + kMmc6View, 0);
}

void Mmc6Setup(Machine& machine) {
    SetupMapper(machine, 4);
    // The page at $6000 starts as the RAM switched off shows it; the battery file has filled
    // the 1 KB already.
    machine.CpuPages[3] = machine.BoardPrgRam.data() + kMmc6ViewAt;
}

void Mmc3FamilySetup(Machine& machine) {
    SetupMapper(machine, 4);
}
