// Konami VRC2 and VRC4 (mappers 21, 22, 23, 25). The chip decodes A12-A15 and two more lines,
// its A0 and A1, which each board takes from other processor address lines (the wiring table
// below). Its registers, by area and (A1 A0):
//   $8000        program bank at $8000 (VRC4 swap mode: at $C000), five bits
//   $9000 0-1    mirroring: VRC2 bit 0 (0 vertical, 1 horizontal); VRC4 bits 0-1, also the two
//                one-screen pages (VRC2: all four registers are the mirroring)
//   $9000 2-3    VRC4: bit 1 the swap mode ($8000 shows the second-last 8 KB instead of $C000)
//   $A000        program bank at $A000
//   $B000-$E000  character banks, two 1 KB windows per area (A1), each number written as its low
//                half-byte (A0 = 0) and its high bits (A0 = 1): VRC2 four, VRC4 five
//   $F000        VRC4: the interrupt counter (cartridge/vrc_irq.h): latch low and high
//                half-bytes, control, acknowledge
// $C000 shows the second-last 8 KB (unless swapped), $E000 the last. VRC2a (mapper 22) leaves the
// chip's lowest character bank line unconnected: its bank numbers are the registers halved.
// $6000-$7FFF: the console's 8 KB of RAM (battery-backed when the header says), or, on a VRC2
// board without RAM, the chip's one-bit latch at $6000-$6FFF that some games write and read
// back as a copy check.
#include <algorithm>

#include "cartridge/board_konami.h"
#include "cartridge/board_table.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "cartridge/vrc_irq.h"
#include "machine/machine.h"

namespace {

constexpr uint8_t kPrgBits = 0x1F;
constexpr uint8_t kVrc2HighBits = 0x0F;
constexpr uint8_t kVrc4HighBits = 0x1F;
constexpr uint8_t kSwapBit = 0x02;
constexpr size_t kChrBank = 0x400;

enum class Chip : uint8_t { Vrc2, Vrc2a, Vrc4 };

// Which processor lines a board puts on the chip's A0 and A1. A mapper number without a
// submapper covers two wirings: both lines of each pair decode (no game writes where the other
// wiring's lines would pick another register).
struct Wiring {
    int32_t mapper;
    int submapper;
    uint8_t a0, a1;
    Chip chip;
};

// clang-format off
constexpr Wiring kWirings[] = {
    {21, 1, 0x02, 0x04, Chip::Vrc4},  // VRC4a: A1, A2
    {21, 2, 0x40, 0x80, Chip::Vrc4},  // VRC4c: A6, A7
    {21, kAnySubmapper, 0x42, 0x84, Chip::Vrc4},
    {22, kAnySubmapper, 0x02, 0x01, Chip::Vrc2a},  // VRC2a: A1, A0
    {23, 1, 0x01, 0x02, Chip::Vrc4},  // VRC4f: A0, A1
    {23, 2, 0x04, 0x08, Chip::Vrc4},  // VRC4e: A2, A3
    {23, 3, 0x01, 0x02, Chip::Vrc2},  // VRC2b: A0, A1
    {23, kAnySubmapper, 0x05, 0x0A, Chip::Vrc4},
    {25, 1, 0x02, 0x01, Chip::Vrc4},  // VRC4b: A1, A0
    {25, 2, 0x08, 0x04, Chip::Vrc4},  // VRC4d: A3, A2
    {25, 3, 0x02, 0x01, Chip::Vrc2},  // VRC2c: A1, A0
    {25, kAnySubmapper, 0x0A, 0x05, Chip::Vrc4},
};
// clang-format on

const Wiring& WiringOf(const Machine& machine) {
    const Wiring* any = &kWirings[0];
    for (const Wiring& w : kWirings) {
        if (w.mapper != machine.MapperNumber) continue;
        if (w.submapper == machine.Cartridge.Submapper) return w;
        if (w.submapper == kAnySubmapper) any = &w;
    }
    return *any;
}

// The chip's register (A1 A0) that a write to `address` reaches.
int ChipRegister(uint16_t address, uint8_t a0, uint8_t a1) {
    return ((address & a0) != 0 ? 1 : 0) | ((address & a1) != 0 ? 2 : 0);
}

// $B000-$E000: the 1 KB window a register sets.
int ChrWindow(uint16_t address, int reg) {
    return ((address >> 12) - 0xB) * 2 + (reg >> 1);
}

// A character bank register after a write of one of its halves.
uint32_t WithHalf(uint32_t bank, int reg, uint8_t value, uint8_t highBits) {
    if (reg & 1) return (bank & 0x0Fu) | static_cast<uint32_t>(value & highBits) << 4;
    return (bank & ~0x0Fu) | (value & 0x0Fu);
}

// Character ROM banks of 1 KB present (0: character RAM, which stays mapped as it is).
size_t ChrBanks(const Machine& machine) {
    return std::min(static_cast<size_t>(machine.ChrCount) * 0x2000, machine.ChrRom.size()) /
           kChrBank;
}

// A 1 KB character bank numbered with all nine bits; beyond the image it wraps.
void MapChr1k(Machine& machine, int window, uint32_t bank) {
    const size_t banks = ChrBanks(machine);
    if (banks == 0) return;
    machine.PpuPages[window] = machine.ChrRom.data() + bank % banks * kChrBank;
}

// --- VRC2: one handler for both models -----------------------------------------------------

// The band model keeps no register beyond its page tables, so a character register is read back
// from the bank its window shows. That is exact whenever the character ROM is a multiple of
// 16 KB (as every VRC2 board's is); a number beyond the ROM wraps the same way either way.
uint32_t ShownChrBank(const Machine& machine, int window) {
    const size_t banks = ChrBanks(machine);
    const uint8_t* page = machine.PpuPages[window];
    const uint8_t* rom = machine.ChrRom.data();
    if (banks == 0 || page < rom || page >= rom + banks * kChrBank) return 0;
    return static_cast<uint32_t>(static_cast<size_t>(page - rom) / kChrBank);
}

template <uint8_t A0, uint8_t A1, bool Halved>
void Vrc2Write(Machine& machine, uint16_t address, uint8_t value) {
    const int reg = ChipRegister(address, A0, A1);
    switch (address >> 12) {
        case 0x8: SwitchPrg8k(machine, 0x8000, value & kPrgBits); break;
        case 0x9: SetMirroring(machine, ~value & 1); break;  // the header's bit: 1 vertical
        case 0xA: SwitchPrg8k(machine, 0xA000, value & kPrgBits); break;
        case 0xF: break;  // no interrupt counter
        default: {
            const int window = ChrWindow(address, reg);
            const uint32_t shown = ShownChrBank(machine, window);
            const uint32_t bank = WithHalf(Halved ? shown << 1 : shown, reg, value, kVrc2HighBits);
            MapChr1k(machine, window, Halved ? bank >> 1 : bank);
            break;
        }
    }
}

// A VRC2 board without program RAM: the header says so (iNES 1.0 images keep the console's RAM,
// where the latch's bit reads back as well).
bool HasLatch(const Machine& machine) {
    return machine.Cartridge.Format == HeaderFormat::Nes20 && machine.Cartridge.PrgRamTotal() == 0;
}

constexpr uint32_t kLatchView = 0x2000;
constexpr uint32_t kLatchArea = 0x1000;  // $6000-$6FFF

// What $6000-$7FFF reads on such a board (Machine::BoardPrgRam, read-only to the program): bit 0
// of $6000-$6FFF is the latch; the other bits, and all of $7000-$7FFF, are the open bus, which an
// absolute read leaves at the address's high byte.
void ShowLatch(Machine& machine, uint8_t latch) {
    if (machine.BoardPrgRam.size() != kLatchView) return;  // (sized by Vrc2Memories)
    uint8_t* view = machine.BoardPrgRam.data();
    for (uint32_t at = 0; at < kLatchView; ++at) {
        const auto high = static_cast<uint8_t>(0x60 + (at >> 8));
        view[at] = at < kLatchArea ? static_cast<uint8_t>((high & 0xFE) | latch) : high;
    }
}

void Vrc2LatchWrite(ConsoleBoard&, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    if (address >= 0x8000) {
        machine.Mapper.MapperWrite(machine, address, value);
    } else if (address < 0x6000 + kLatchArea) {
        ShowLatch(machine, value & 1);
    }
}

// --- VRC4: the console model's board ---------------------------------------------------------

// The registers, in ConsoleBoardState::Custom.
struct Vrc4Registers {
    uint8_t a0, a1;  // the wiring
    uint8_t prg0, prg1;
    bool swapped;
    uint16_t chr[8];
};

void MapVrc4Prg(const Vrc4Registers& r, Machine& machine) {
    const int secondLast = machine.PrgCount * 2 - 2;
    SwitchPrg8k(machine, 0x8000, Low8(r.swapped ? secondLast : r.prg0));
    SwitchPrg8k(machine, 0xA000, r.prg1);
    SwitchPrg8k(machine, 0xC000, Low8(r.swapped ? r.prg0 : secondLast));
    SwitchPrg8k(machine, 0xE000, Low8(secondLast + 1));
}

void WriteIrq(ConsoleBoardState& s, int reg, uint8_t value) {
    switch (reg) {
        case 0:
            VrcIrqWriteLatch(s, static_cast<uint8_t>((s.CycleLatch & 0xF0) | (value & 0x0F)));
            break;
        case 1:
            VrcIrqWriteLatch(s, static_cast<uint8_t>((s.CycleLatch & 0x0F) | (value & 0x0F) << 4));
            break;
        case 2: VrcIrqWriteControl(s, value); break;
        default: VrcIrqAcknowledge(s); break;
    }
}

void Vrc4Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    auto& r = BoardData<Vrc4Registers>(s);
    const int reg = ChipRegister(address, r.a0, r.a1);
    switch (address >> 12) {
        case 0x8:
            r.prg0 = value & kPrgBits;
            MapVrc4Prg(r, machine);
            break;
        case 0x9:
            if (reg < 2) {
                SetBoardMirroring(board, machine, value & 3);
            } else {
                r.swapped = (value & kSwapBit) != 0;
                MapVrc4Prg(r, machine);
            }
            break;
        case 0xA:
            r.prg1 = value & kPrgBits;
            MapVrc4Prg(r, machine);
            break;
        case 0xF: WriteIrq(s, reg, value); break;
        default: {
            const int window = ChrWindow(address, reg);
            r.chr[window] =
                static_cast<uint16_t>(WithHalf(r.chr[window], reg, value, kVrc4HighBits));
            MapChr1k(machine, window, r.chr[window]);
            break;
        }
    }
}

}  // namespace

void Vrc2Setup(Machine& machine) {
    const Wiring& w = WiringOf(machine);
    DefaultMap(machine);  // program units 0 and 1, the last two; the first 8 KB of characters
    if (w.chip == Chip::Vrc2a) {
        machine.Mapper.MapperWrite = Vrc2Write<0x02, 0x01, true>;
    } else if (w.a0 == 0x01) {
        machine.Mapper.MapperWrite = Vrc2Write<0x01, 0x02, false>;
    } else {
        machine.Mapper.MapperWrite = Vrc2Write<0x02, 0x01, false>;
    }
    if (HasLatch(machine) && machine.BoardPrgRam.size() == kLatchView) {
        machine.CpuPages[3] = machine.BoardPrgRam.data();
        ShowLatch(machine, 0);
    }
}

void Vrc2Memories(Machine& machine) {
    if (HasLatch(machine)) machine.BoardPrgRam.assign(kLatchView, 0);
}

ConsoleBoard Vrc2Board(const Machine& machine) {
    ConsoleBoard board;
    if (!HasLatch(machine)) return board;  // the band model's handler is the whole board
    board.Write = Vrc2LatchWrite;
    board.State.RegistersAt6000 = true;
    board.State.PrgRamReadOnly = true;  // the latch's view changes only through the board
    return board;
}

void Vrc4Setup(Machine& machine) {
    DefaultMap(machine);
    // Every write goes to the console model's board (Vrc4Board).
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard Vrc4Board(const Machine& machine) {
    ConsoleBoard board;
    board.Write = Vrc4Write;
    board.RunTo = VrcIrqRunTo;
    board.NextEventCycle = VrcIrqNextEventCycle;
    VrcIrqPowerOn(board.State);
    const Wiring& w = WiringOf(machine);
    auto& r = BoardData<Vrc4Registers>(board.State);
    r.a0 = w.a0;
    r.a1 = w.a1;
    // The banks the set-up maps, until the program sets them.
    r.prg1 = 1;
    for (uint16_t k = 0; k < 8; ++k) r.chr[k] = k;
    return board;
}
