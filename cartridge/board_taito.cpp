// Taito's ASIC boards in the console model:
//   48   TC0690: $8000/$8001 program banks at $8000/$A000 (6 bits), $8002/$8003 2 KB character
//        banks at $0000/$0800 (numbered in 2 KB), $A000-$A003 1 KB banks at $1000-$1C00,
//        $C000-$C003 the scanline counter (latch, reload, on, off and acknowledge), $E000 bit 6
//        mirroring (1 horizontal); the last 16 KB fixed. Registers by A0-A1 and A13-A14.
//   80   X1-005: registers at $7EF0-$7EFF: $7EF0/$7EF1 2 KB character banks (bit 0 ignored),
//        $7EF2-$7EF5 1 KB banks at $1000-$1C00, $7EF6/7 bit 0 mirroring (1 vertical),
//        $7EF8/9 $A3 switches the chip's 128 bytes of RAM at $7F00-$7FFF on (mirrored at
//        $7F80), $7EFA/B, $7EFC/D, $7EFE/F program banks at $8000, $A000, $C000.
//   207  X1-005 wired for its name tables: bit 7 of $7EF0 picks the console's page for
//        $2000-$27FF, of $7EF1 for $2800-$2FFF; no mirroring register.
//   82   X1-017: $7EF0/$7EF1 2 KB and $7EF2-$7EF5 1 KB character banks, swapped between the
//        halves by $7EF6 bit 1; $7EF6 bit 0 mirroring (1 vertical); 5 KB of RAM at $6000-$73FF
//        in three parts, each writable only while its register holds its key ($7EF7 = $CA:
//        $6000-$67FF, $7EF8 = $69: $6800-$6FFF, $7EF9 = $84: $7000-$73FF); $7EFA-$7EFC program
//        banks at $8000, $A000, $C000 in bits 2-7.
// The boards take the writes to $6000-$7FFF themselves. X1-017's RAM is the console's 8 KB at
// $6000 (SaveRam). X1-005's 128 bytes are the board's own memory (Machine::BoardPrgRam): the
// bytes themselves first (the part the battery keeps), then, 8 KB in, the page shown at
// $6000-$7FFF, which holds them twice at its end.
#include <algorithm>

#include "cartridge/board_namco_taito.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

// --- TC0690 ------------------------------------------------------------------------------------

constexpr uint8_t kTc0690PrgBits = 0x3F;
constexpr uint8_t kTc0690Horizontal = 0x40;
// The chip raises its interrupt this many processor cycles after the clock that MMC3's counter
// would raise it on.
constexpr uint64_t kTc0690IrqDelay = 4;
constexpr uint64_t kDotsPerCycle = 3;
constexpr uint64_t kNoCycle = UINT64_MAX;

struct Tc0690 {
    uint64_t PendingIrq;  // the cycle whose catch-up raises the interrupt; kNoCycle: none
};

void Tc0690Banks(Machine& machine, uint16_t reg, uint8_t value) {
    switch (reg) {
        case 0x8000: SwitchPrg8k(machine, 0x8000, value & kTc0690PrgBits); break;
        case 0x8001: SwitchPrg8k(machine, 0xA000, value & kTc0690PrgBits); break;
        case 0x8002:
        case 0x8003: {
            const auto window = static_cast<uint16_t>((reg & 1) * 0x800);
            SwitchChr1k(machine, window, Low8(value * 2));
            SwitchChr1k(machine, static_cast<uint16_t>(window + 0x400), Low8(value * 2 + 1));
            break;
        }
        default:
            if (reg >= 0xA000 && reg <= 0xA003) {
                SwitchChr1k(machine, static_cast<uint16_t>(0x1000 + (reg & 3) * 0x400), value);
            }
            break;
    }
}

void Tc0690BandWrite(Machine& machine, uint16_t address, uint8_t value) {
    const auto reg = static_cast<uint16_t>(address & 0xE003);
    Tc0690Banks(machine, reg, value);
    if (reg == 0xE000) SetMirroring(machine, (value & kTc0690Horizontal) ? 0 : 1);
}

void Tc0690Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    const auto reg = static_cast<uint16_t>(address & 0xE003);
    Tc0690Banks(machine, reg, value);
    switch (reg) {
        case 0xC000: s.Mmc3Latch = static_cast<uint8_t>(value ^ 0xFF); break;  // inverted
        case 0xC001:
            s.Mmc3Counter = 0;
            s.Mmc3Reload = true;
            break;
        case 0xC002: s.Mmc3IrqEnabled = true; break;
        case 0xC003:
            s.Mmc3IrqEnabled = false;
            s.Irq = false;
            BoardData<Tc0690>(s).PendingIrq = kNoCycle;
            break;
        case 0xE000: SetBoardMirroring(board, machine, (value & kTc0690Horizontal) ? 1 : 0); break;
        default: break;
    }
}

// MMC3's counter, with its interrupt held back by the chip's delay.
void Tc0690A12Changed(ConsoleBoard& board, bool high, uint64_t dot) {
    ConsoleBoardState& s = board.State;
    Tc0690& r = BoardData<Tc0690>(s);
    static const auto counterA12 = Mmc3Board().A12Changed;
    const bool before = s.Irq;
    counterA12(board, high, dot);
    if (s.Irq && !before) {
        s.Irq = false;
        if (r.PendingIrq == kNoCycle) r.PendingIrq = dot / kDotsPerCycle + kTc0690IrqDelay;
    }
}

void Tc0690RunTo(ConsoleBoard& board, uint64_t cycle) {
    Tc0690& r = BoardData<Tc0690>(board.State);
    if (r.PendingIrq != kNoCycle && r.PendingIrq <= cycle) {
        r.PendingIrq = kNoCycle;
        if (board.State.Mmc3IrqEnabled) board.State.Irq = true;
    }
}

uint64_t Tc0690NextEventCycle(const ConsoleBoard& board) {
    return BoardData<Tc0690>(board.State).PendingIrq;
}

// --- X1-005 and X1-017
// ----------------------------------------------------------------------------

constexpr uint16_t kFirstRegister = 0x7EF0;
constexpr uint16_t kLastRegister = 0x7EFF;
constexpr uint8_t kX1005RamKey = 0xA3;
constexpr uint16_t kX1005RamAt = 0x1F00;  // in the page at $6000
constexpr uint16_t kX1005RamSize = 0x80;
constexpr uint32_t kX1005ViewAt = 0x2000;  // the page in Machine::BoardPrgRam
constexpr uint32_t kX1005Memory = kX1005ViewAt + 0x2000;
constexpr uint8_t kNameTablePage = 0x80;  // 207
constexpr uint8_t kX1017Swap = 0x02;
constexpr uint8_t kVertical = 0x01;
// X1-017's three RAM parts: the register, its key, where the part starts and ends.
struct RamPart {
    int Register;
    uint8_t Key;
    uint16_t First, End;
};
constexpr RamPart kX1017Parts[3] = {
    {7, 0xCA, 0x6000, 0x6800}, {8, 0x69, 0x6800, 0x7000}, {9, 0x84, 0x7000, 0x7400}};

enum Kind : uint8_t { kX1005 = 0, k207 = 1, kX1017 = 2 };
constexpr int kKind = 15;  // ConsoleBoardState::Extra[0..15]: the registers $7EF0-$7EFE, kind

uint8_t* RamPage(Machine& machine) {
    return machine.CpuPages[3] != nullptr ? machine.CpuPages[3] : machine.SaveRam;
}

void MapX1Chr(ConsoleBoardState& s, Machine& machine) {
    const bool x1017 = s.Extra[kKind] == kX1017;
    const uint16_t swap = x1017 && (s.Extra[6] & kX1017Swap) ? 0x1000 : 0;
    for (int r = 0; r < 2; ++r) {
        const auto window = static_cast<uint16_t>((r * 0x800) ^ swap);
        const uint8_t bank = s.Extra[r] & 0x7E;  // 207: bit 7 is the page; bit 0 ignored
        const uint8_t value = s.Extra[kKind] == k207 ? bank : (s.Extra[r] & 0xFE);
        SwitchChr1k(machine, window, value);
        SwitchChr1k(machine, static_cast<uint16_t>(window + 0x400), value | 1);
    }
    for (int r = 2; r < 6; ++r) {
        SwitchChr1k(machine, static_cast<uint16_t>((0x1000 + (r - 2) * 0x400) ^ swap), s.Extra[r]);
    }
}

void MapX1Prg(ConsoleBoardState& s, Machine& machine) {
    const bool x1017 = s.Extra[kKind] == kX1017;
    for (int k = 0; k < 3; ++k) {
        const uint8_t value = x1017 ? s.Extra[10 + k] >> 2 : s.Extra[10 + k * 2];
        SwitchPrg8k(machine, static_cast<uint16_t>(0x8000 + k * 0x2000), value);
    }
}

bool X1017Writable(const ConsoleBoardState& s, uint16_t address) {
    for (const RamPart& part : kX1017Parts) {
        if (address >= part.First && address < part.End) return s.Extra[part.Register] == part.Key;
    }
    return false;
}

void X1Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    const uint8_t kind = s.Extra[kKind];
    if (address >= 0x8000) return;  // nothing answers there
    if (address > kLastRegister) {
        // X1-005's RAM: 128 bytes, seen twice in $7F00-$7FFF.
        if (kind == kX1017 || s.Extra[8] != kX1005RamKey) return;
        if (machine.BoardPrgRam.size() < kX1005Memory) return;
        uint8_t* ram = machine.BoardPrgRam.data();
        const uint32_t at = address & (kX1005RamSize - 1);
        ram[at] = value;
        ram[kX1005ViewAt + kX1005RamAt + at] = value;
        ram[kX1005ViewAt + kX1005RamAt + kX1005RamSize + at] = value;
        return;
    }
    if (address < kFirstRegister) {
        if (kind == kX1017 && X1017Writable(s, address)) RamPage(machine)[address & 0x1FFF] = value;
        return;
    }
    int r = address - kFirstRegister;
    // X1-005 decodes its last registers in pairs ($7EF6/7, $7EF8/9, ...).
    if (kind != kX1017 && r >= 6) r &= ~1;
    if (kind == kX1017 && r > 12) return;  // the interrupt's registers, unused by the games
    s.Extra[r] = value;
    if (r < 6) {
        MapX1Chr(s, machine);
    } else if (r == 6) {
        if (kind == kX1017) MapX1Chr(s, machine);
        if (kind != k207) SetBoardMirroring(board, machine, (value & kVertical) ? 0 : 1);
    } else if (r >= 10) {
        MapX1Prg(s, machine);
    }
    if (kind == kX1005 || kind == k207) {
        s.PrgRamDisabled = s.Extra[8] != kX1005RamKey;
    } else {
        s.PrgRamDisabled = s.Extra[7] != kX1017Parts[0].Key && s.Extra[8] != kX1017Parts[1].Key &&
                           s.Extra[9] != kX1017Parts[2].Key;
    }
}

void Taito207NameTables(ConsoleBoard& board, Machine& machine, uint8_t* pages[4]) {
    const ConsoleBoardState& s = board.State;
    uint8_t* ram = machine.VideoRam + 0x2000;
    pages[0] = pages[1] = ram + ((s.Extra[0] & kNameTablePage) ? 0x400 : 0);
    pages[2] = pages[3] = ram + ((s.Extra[1] & kNameTablePage) ? 0x400 : 0);
}

void X1BandWrite(Machine&, uint16_t, uint8_t) {}  // its registers lie below $8000

ConsoleBoard X1Board(const Machine& machine, Kind kind) {
    ConsoleBoard board;
    board.Write = X1Write;
    ConsoleBoardState& s = board.State;
    s.RegistersAt6000 = true;
    s.PrgRamReadOnly = true;  // the board stores what may be stored
    s.PrgRamDisabled = true;
    s.Extra[kKind] = kind;
    // Power-on banks as the set-up maps them.
    const uint8_t chr[6] = {0, 2, 4, 5, 6, 7};
    for (int r = 0; r < 6; ++r) s.Extra[r] = chr[r];
    for (int k = 0; k < 3; ++k) {
        const int bank = k == 2 ? machine.PrgCount * 2 - 2 : k;
        s.Extra[10 + (kind == kX1017 ? k : k * 2)] = Low8(kind == kX1017 ? bank << 2 : bank);
    }
    if (kind == k207) board.NameTables = Taito207NameTables;
    return board;
}

}  // namespace

void Tc0690Setup(Machine& machine) {
    DefaultMap(machine);
    SwitchPrg16k(machine, 0x8000, 0);
    machine.Mapper.MapperWrite = Tc0690BandWrite;
}

ConsoleBoard Tc0690Board(const Machine&) {
    ConsoleBoard board = Mmc3Board();  // its counter and its timing
    board.Write = Tc0690Write;
    board.RunTo = Tc0690RunTo;
    board.NextEventCycle = Tc0690NextEventCycle;
    board.A12Changed = Tc0690A12Changed;
    Tc0690& r = BoardData<Tc0690>(board.State);
    r.PendingIrq = kNoCycle;
    return board;
}

void TaitoX1005Setup(Machine& machine) {
    DefaultMap(machine);
    SwitchPrg16k(machine, 0x8000, 0);
    machine.Mapper.MapperWrite = X1BandWrite;
    // The page at $6000 shows the 128 bytes (which the battery file may have filled) twice.
    std::vector<uint8_t>& ram = machine.BoardPrgRam;
    if (ram.size() < kX1005Memory) return;
    for (uint32_t copy = 0; copy < 2; ++copy) {
        std::copy_n(ram.begin(), kX1005RamSize,
                    ram.begin() + kX1005ViewAt + kX1005RamAt + copy * kX1005RamSize);
    }
    machine.CpuPages[3] = ram.data() + kX1005ViewAt;
}

void TaitoX1005Memories(Machine& machine) {
    machine.BoardPrgRam.assign(kX1005Memory, 0);
}

ConsoleBoard TaitoX1005Board(const Machine& machine) {
    return X1Board(machine, kX1005);
}
ConsoleBoard Taito207Board(const Machine& machine) {
    return X1Board(machine, k207);
}

void TaitoX1017Setup(Machine& machine) {
    DefaultMap(machine);
    SwitchPrg16k(machine, 0x8000, 0);
    machine.Mapper.MapperWrite = X1BandWrite;
}
ConsoleBoard TaitoX1017Board(const Machine& machine) {
    return X1Board(machine, kX1017);
}
