// Namco 129/163 (mapper 19) in the console model. Every register covers $800 bytes:
//   $4800  the chip's 128-byte RAM at the address $F800 holds (read and write; with $F800
//          bit 7 the address steps after each access, wrapping at $7F)
//   $5000  interrupt counter, low 8 bits      $5800  high 7 bits, bit 7 counting on
//   $8000-$B800  the eight 1 KB pattern windows: a character ROM bank, or with $E0-$FF the
//          console's name-table page (bit 0) while $E800 bit 6 ($0000-$0FFF) or bit 7
//          ($1000-$1FFF) is clear
//   $C000-$D800  the four name tables: $E0-$FF the console's page (bit 0), else a 1 KB bank of
//          character ROM
//   $E000  program bank at $8000 (bits 0-5), bit 6 silences the sound
//   $E800  program bank at $A000 (bits 0-5), bits 6-7 as above     $F000  program bank at $C000
//   $F800  the RAM address and the program RAM's write protection at once: writes to
//          $6000-$7FFF need bits 4-7 to be 0100, and bits 0-3 protect its four 2 KB quarters
// $E000-$FFFF holds the last 8 KB. The counter counts processor cycles up to $7FFF, where it
// stops and raises the interrupt; a write to either half acknowledges it.
//
// The chip's RAM, which holds the sound channels and which some games keep their saves in, is
// the board's own memory (Machine::BoardPrgRam, 128 bytes): the battery keeps it after the
// program RAM. The submapper names how loud the board mixes the sound against the 2A03.
#include <cmath>

#include "cartridge/board_namco_taito.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "cartridge/mapper_handlers.h"
#include "console_apu/namco163_sound.h"
#include "machine/machine.h"

namespace {

constexpr uint32_t kCounterTop = 0x7FFF;
constexpr uint8_t kCounterOn = 0x80;  // $5800 bit 7
constexpr uint8_t kPrgBits = 0x3F;
constexpr uint8_t kSoundOff = 0x40;        // $E000 bit 6
constexpr uint8_t kLowPagesOff = 0x40;     // $E800 bit 6: $E0-$FF mean ROM at $0000-$0FFF
constexpr uint8_t kHighPagesOff = 0x80;    // $E800 bit 7: the same at $1000-$1FFF
constexpr uint8_t kFirstPageValue = 0xE0;  // from here a register names a console page
constexpr uint8_t kAddressBits = 0x7F;
constexpr uint8_t kAutoStep = 0x80;
constexpr uint8_t kWriteKeyBits = 0xF0;
constexpr uint8_t kWriteKey = 0x40;
constexpr uint8_t kQuarterBits = 0x0F;
constexpr uint16_t kQuarter = 0x800;

// Mix levels by submapper: how many dB a channel at volume 15 with a full-swing wave is louder
// than a 2A03 pulse at volume 15 (the middle of each range the boards were measured in).
// Submappers 1 and 2 are boards without the sound; 0 does not say, and gets the quietest
// group, 11-13 dB, where most of the games with sound were measured.
constexpr float kLevelDb[16] = {12.0f, -1,    -1,    12.0f, 16.5f, 18.75f, 12.0f, 12.0f,
                                12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f,  12.0f, 12.0f};
constexpr float kFullSwing = 15 * 15;  // a DAC value range, samples 0-15 at volume 15
// A 2A03 pulse at volume 15 alone, in mixer units: 95.52 / (8128 / 15 + 100).
constexpr float kPulseAt15 = 95.52f / (8128.0f / 15 + 100);

struct Namco163 {
    namco163::Chip Sound;
    uint8_t Chr[8];
    uint8_t Names[4];
    uint8_t Prg[3];
    uint8_t Port;      // $F800
    uint32_t Counter;  // the interrupt counter, 15 bits
    bool Counting;
    uint64_t CounterCycle;  // the cycle the counter has been run to
    float Scale;            // mixer units per DAC unit
};

Namco163& Data(ConsoleBoard& board) {
    return BoardData<Namco163>(board.State);
}
const Namco163& Data(const ConsoleBoard& board) {
    return BoardData<Namco163>(board.State);
}

uint8_t* ChipRam(ConsoleBoard& board) {
    if (board.Owner == nullptr) return nullptr;  // not in a console yet
    std::vector<uint8_t>& ram = board.Owner->BoardPrgRam;
    return ram.size() >= namco163::kRamSize ? ram.data() : nullptr;
}

// --- Banks and name tables ---------------------------------------------------------------------

void MapWindow(ConsoleBoard& board, Machine& machine, int k) {
    const Namco163& r = Data(board);
    const uint8_t value = r.Chr[k];
    const uint8_t off = k < 4 ? kLowPagesOff : kHighPagesOff;
    uint8_t& writable = board.State.ChrWritable;
    if (machine.ChrCount == 0) {  // character RAM throughout
        SwitchChr1k(machine, static_cast<uint16_t>(k * 0x400), value);
        return;
    }
    if (value >= kFirstPageValue && !(r.Prg[1] & off)) {
        machine.PpuPages[k] = machine.VideoRam + 0x2000 + (value & 1) * 0x400;
        writable = static_cast<uint8_t>(writable | 1 << k);
    } else {
        SwitchChr1k(machine, static_cast<uint16_t>(k * 0x400), value);
        writable = static_cast<uint8_t>(writable & ~(1 << k));
    }
}

void NameTables(ConsoleBoard& board, Machine& machine, uint8_t* pages[4]) {
    const Namco163& r = Data(board);
    const size_t romSize = machine.ChrRom.size() & ~size_t{0x3FF};
    for (int q = 0; q < 4; ++q) {
        const uint8_t value = r.Names[q];
        if (value >= kFirstPageValue || romSize == 0) {
            pages[q] = machine.VideoRam + 0x2000 + (value & 1) * 0x400;
        } else {
            pages[q] = machine.ChrRom.data() + (size_t{value} * 0x400) % romSize;
        }
    }
}

// The program RAM's protection from $F800: all writable, all protected, or some quarters, whose
// writes the board then takes itself.
void ApplyProtect(ConsoleBoard& board) {
    ConsoleBoardState& s = board.State;
    const uint8_t port = Data(board).Port;
    const bool keyed = (port & kWriteKeyBits) == kWriteKey;
    const uint8_t quarters = port & kQuarterBits;
    s.PrgRamReadOnly = !keyed || quarters != 0;
    s.RegistersAt6000 = keyed && quarters != 0 && quarters != kQuarterBits;
}

void WriteProtectedRam(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value) {
    const uint8_t port = Data(board).Port;
    if ((port & kWriteKeyBits) != kWriteKey) return;
    if (port & (1 << ((address - 0x6000) / kQuarter))) return;
    uint8_t* page = machine.CpuPages[3] != nullptr ? machine.CpuPages[3] : machine.SaveRam;
    page[address & 0x1FFF] = value;
}

// --- The interrupt counter -----------------------------------------------------------------------

void RunTo(ConsoleBoard& board, uint64_t cycle) {
    Namco163& r = Data(board);
    if (cycle <= r.CounterCycle) return;
    const uint64_t ticks = cycle - r.CounterCycle;
    r.CounterCycle = cycle;
    if (!r.Counting || r.Counter >= kCounterTop) return;  // it stops at the top
    if (ticks >= kCounterTop - r.Counter) {
        r.Counter = kCounterTop;
        board.State.Irq = true;
    } else {
        r.Counter += static_cast<uint32_t>(ticks);
    }
}

uint64_t NextEventCycle(const ConsoleBoard& board) {
    const Namco163& r = Data(board);
    if (!r.Counting || board.State.Irq || r.Counter >= kCounterTop) return kNoBoardEvent;
    return r.CounterCycle + (kCounterTop - r.Counter);
}

// --- $4800-$5FFF ---------------------------------------------------------------------------------

// The RAM port's address after an access.
void StepPort(ConsoleBoard& board) {
    Namco163& r = Data(board);
    if (r.Port & kAutoStep) {
        r.Port = static_cast<uint8_t>((r.Port & ~kAddressBits) | ((r.Port + 1) & kAddressBits));
        ApplyProtect(board);  // the same register holds the protection
    }
}

uint8_t ReadExpansion(ConsoleBoard& board, uint16_t address, uint8_t openBus) {
    Namco163& r = Data(board);
    if (address >= 0x5800) {
        return static_cast<uint8_t>((r.Counter >> 8) | (r.Counting ? kCounterOn : 0));
    }
    if (address >= 0x5000) return static_cast<uint8_t>(r.Counter);
    if (address < 0x4800) return openBus;
    uint8_t* ram = ChipRam(board);
    if (ram == nullptr) return openBus;
    const uint8_t value = ram[r.Port & kAddressBits];
    StepPort(board);
    return value;
}

void WriteExpansion(ConsoleBoard& board, uint16_t address, uint8_t value) {
    Namco163& r = Data(board);
    if (address >= 0x5000) {
        if (address >= 0x5800) {
            r.Counter = (r.Counter & 0x00FF) | (value & 0x7Fu) << 8;
            r.Counting = (value & kCounterOn) != 0;
        } else {
            r.Counter = (r.Counter & 0x7F00) | value;
        }
        board.State.Irq = false;
        return;
    }
    if (address < 0x4800) return;
    if (uint8_t* ram = ChipRam(board)) ram[r.Port & kAddressBits] = value;
    StepPort(board);
}

// --- $6000-$FFFF ---------------------------------------------------------------------------------

void Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    Namco163& r = Data(board);
    if (address < 0x8000) {
        WriteProtectedRam(board, machine, address, value);
        return;
    }
    const int index = (address - 0x8000) >> 11;  // 0-15, one a $800 range
    if (index < 8) {
        r.Chr[index] = value;
        MapWindow(board, machine, index);
    } else if (index < 12) {
        r.Names[index - 8] = value;  // the console rewires the name tables after the write
    } else if (index < 15) {
        r.Prg[index - 12] = value;
        SwitchPrg8k(machine, static_cast<uint16_t>(0x8000 + (index - 12) * 0x2000),
                    value & kPrgBits);
        if (index == 13) {
            for (int k = 0; k < 8; ++k) MapWindow(board, machine, k);
        }
    } else {
        r.Port = value;
        ApplyProtect(board);
    }
}

void RunSound(ConsoleBoard& board, SoundOutput* output, uint64_t cycle) {
    Namco163& r = Data(board);
    uint8_t* ram = ChipRam(board);
    if (ram == nullptr) return;
    namco163::Run(r.Sound, ram, !(r.Prg[0] & kSoundOff), r.Scale, output, cycle);
}

float MixScale(const Machine& machine) {
    const bool nes20 = machine.Cartridge.Format == HeaderFormat::Nes20;
    const float db = kLevelDb[nes20 ? machine.Cartridge.Submapper & 15 : 0];
    if (db < 0) return 0;
    return kPulseAt15 * std::pow(10.0f, db / 20) / kFullSwing;
}

}  // namespace

// Power-on: program banks 0 and 1, then the last two 8 KB; characters in order.
void Namco163Setup(Machine& machine) {
    DefaultMap(machine);
    SwitchPrg16k(machine, 0x8000, 0);
    machine.Mapper.MapperWrite = Mapper19Write;
}

void Namco163Memories(Machine& machine) {
    machine.BoardPrgRam.assign(namco163::kRamSize, 0);
}

ConsoleBoard Namco163Board(const Machine& machine) {
    ConsoleBoard board;
    board.Write = Write;
    board.RunTo = RunTo;
    board.NextEventCycle = NextEventCycle;
    board.ReadExpansion = ReadExpansion;
    board.WriteExpansion = WriteExpansion;
    board.NameTables = NameTables;
    board.RunSound = RunSound;
    Namco163& r = Data(board);
    for (uint8_t k = 0; k < 8; ++k) r.Chr[k] = k;
    // The name tables start as the header's mirroring wires the console's pages.
    const bool vertical = machine.Mirroring == 1;
    for (int q = 0; q < 4; ++q) {
        r.Names[q] = static_cast<uint8_t>(kFirstPageValue | (vertical ? q & 1 : q >> 1));
    }
    r.Prg[0] = 0;
    r.Prg[1] = 1;
    r.Prg[2] = Low8(machine.PrgCount * 2 - 2);
    r.Scale = MixScale(machine);
    board.State.PrgRamReadOnly = true;  // until $F800 holds the key
    return board;
}
