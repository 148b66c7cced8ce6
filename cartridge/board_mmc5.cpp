// Nintendo's MMC5 (mapper 5; the ExROM boards EKROM, ELROM, ETROM, EWROM), in the console
// model: program banks in four modes with ROM and RAM mixed and the RAM's write protection;
// character banks in four modes, with a set of their own for the background while sprites are
// 8x16; name tables from the console's two pages, the chip's 1 KB ExRAM or the fill tile; ExRAM
// as a name table, as per-tile attributes and banks, or as plain RAM; the vertical split; the
// scanline interrupt with its in-frame flag; the multiplier; its sound (two pulses and the PCM
// level, console_apu/mmc5_sound.h).
//
// ExRAM lives in the console's video RAM past the name tables ($3000, unused by the console
// model), next to the fill-mode page and a page of zeros, so save states keep it.
#include <algorithm>
#include <cstring>
#include <utility>

#include "cartridge/board_mmc5.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "console_apu/mmc5_sound.h"
#include "machine/machine.h"

namespace {

constexpr uint32_t kPrgBank = 0x2000;
constexpr uint32_t kChrBank = 0x400;
constexpr uint16_t kExRamAt = 0x3000;  // offsets in Machine::VideoRam
constexpr uint16_t kFillPage = 0x3400;
constexpr uint16_t kZeroPage = 0x3800;
constexpr uint16_t kConsolePages = 0x2000;
constexpr uint16_t kPageBytes = 0x400;
constexpr uint16_t kFillTiles = 0x3C0;  // the fill page's name bytes; its attribute bytes follow

// Register bits.
constexpr uint8_t kPrgRom = 0x80;  // $5114-$5116: ROM (else RAM)
constexpr uint8_t kPrgBankBits = 0x7F;
constexpr uint8_t kRamBankBits = 0x0F;  // $5113 and the RAM banks of $5114-$5116
constexpr uint8_t kModeBits = 0x03;
constexpr uint8_t kProtect1Key = 0x02;  // $5102 and $5103 must hold these to write the RAM
constexpr uint8_t kProtect2Key = 0x01;
constexpr uint8_t kIrqFlag = 0x80;      // $5204: pending (read), enable (write)
constexpr uint8_t kInFrameFlag = 0x40;  // $5204 read
constexpr int kLastVisibleLine = 239;
constexpr uint16_t kLastSoundRegister = 0x5015;
constexpr uint64_t kLineDots = 341;

// ExRAM modes ($5104).
enum : uint8_t { kExNameTable = 0, kExAttributes = 1, kExPlainRam = 2, kExReadOnly = 3 };
// Name-table sources ($5105, two bits per table).
enum : uint8_t { kCiram0 = 0, kCiram1 = 1, kNameExRam = 2, kNameFill = 3 };

struct Mmc5State {
    uint8_t PrgMode;     // $5100
    uint8_t ChrMode;     // $5101
    uint8_t Protect[2];  // $5102, $5103
    uint8_t ExMode;      // $5104
    uint8_t NameMap;     // $5105
    uint8_t FillTile;    // $5106
    uint8_t FillColour;  // $5107
    uint8_t Prg[5];      // $5113-$5117
    uint8_t UpperChr;    // $5130
    uint8_t Split[3];    // $5200-$5202
    uint8_t IrqCompare;  // $5203
    bool IrqEnabled;
    bool IrqPending;
    bool BackgroundSetLast;  // the last character bank write went to $5128-$512B
    uint8_t Multiplicand[2];
    uint8_t LineCount;     // lines counted since the frame (or rendering) began
    bool Counting;         // a line has been seen: LastLine and LastLineDot hold
    uint8_t LastLine;      // the picture unit's last started line
    uint16_t Chr[12];      // $5120-$512B, with $5130's bits above
    uint64_t LastLineDot;  // the dot it started at
    uint64_t Cycle;        // the processor cycle the board was last run to
    Mmc5Sound Sound;       // $5000-$5015
};

Mmc5State& Regs(ConsoleBoard& board) {
    return BoardData<Mmc5State>(board.State);
}

// The RAM behind $6000-$DFFF: the board's own when it has more than 8 KB (or an iNES 1.0
// image's 32 KB), else the console's 8 KB.
uint8_t* RamBank(Machine& machine, uint8_t value) {
    const size_t bytes = machine.BoardPrgRam.size();
    if (bytes < kPrgBank) return machine.SaveRam;
    const size_t banks = bytes / kPrgBank;
    return machine.BoardPrgRam.data() + (value & kRamBankBits) % banks * kPrgBank;
}

uint8_t* RomBank(Machine& machine, uint32_t bank8k) {
    const size_t banks = machine.PrgRom.size() / kPrgBank;
    if (banks == 0) return machine.SaveRam;
    return machine.PrgRom.data() + bank8k % banks * kPrgBank;
}

// Character memory the banks index: ROM, else the board's RAM, else the console's 8 KB.
std::pair<uint8_t*, size_t> ChrMemory(Machine& machine) {
    const size_t rom =
        std::min(machine.ChrRom.size(), static_cast<size_t>(machine.ChrCount) * 0x2000);
    if (rom >= kChrBank) return {machine.ChrRom.data(), rom / kChrBank * kChrBank};
    if (machine.BoardChrRam.size() >= kChrBank) {
        return {machine.BoardChrRam.data(), machine.BoardChrRam.size() / kChrBank * kChrBank};
    }
    return {machine.VideoRam, 0x2000};
}

// Window k ($8000 + k * 8 KB) shows the 8 KB bank `value` names: ROM or RAM by bit 7 unless
// `romOnly`. Returns whether it is RAM.
bool MapWindow(Machine& machine, int k, uint8_t value, uint32_t bank8k, bool romOnly) {
    const bool ram = !romOnly && !(value & kPrgRom);
    machine.CpuPages[4 + k] =
        ram ? RamBank(machine, static_cast<uint8_t>(bank8k)) : RomBank(machine, bank8k);
    return ram;
}

// Program banks by mode; returns the RAM windows among $8000/$A000/$C000 (bit k for window k).
uint8_t MapPrg(Mmc5State& r, Machine& machine) {
    machine.CpuPages[3] = RamBank(machine, r.Prg[0]);
    const uint8_t b5114 = r.Prg[1], b5115 = r.Prg[2], b5116 = r.Prg[3], b5117 = r.Prg[4];
    const auto bits = [](uint8_t value) { return static_cast<uint32_t>(value & kPrgBankBits); };
    uint8_t ramWindows = 0;
    const auto put = [&](int k, uint8_t value, uint32_t bank8k, bool romOnly) {
        if (MapWindow(machine, k, value, bank8k, romOnly))
            ramWindows |= static_cast<uint8_t>(1 << k);
    };
    switch (r.PrgMode & kModeBits) {
        case 0:  // 32 KB from $5117
            for (int k = 0; k < 4; ++k) put(k, b5117, (bits(b5117) & ~3u) | k, true);
            break;
        case 1:  // 16 KB from $5115 (ROM or RAM), 16 KB ROM from $5117
            for (int k = 0; k < 2; ++k) put(k, b5115, (bits(b5115) & ~1u) | k, false);
            for (int k = 0; k < 2; ++k) put(2 + k, b5117, (bits(b5117) & ~1u) | k, true);
            break;
        case 2:  // 16 KB from $5115, 8 KB from $5116, 8 KB ROM from $5117
            for (int k = 0; k < 2; ++k) put(k, b5115, (bits(b5115) & ~1u) | k, false);
            put(2, b5116, bits(b5116), false);
            put(3, b5117, bits(b5117), true);
            break;
        default:  // four 8 KB banks
            put(0, b5114, bits(b5114), false);
            put(1, b5115, bits(b5115), false);
            put(2, b5116, bits(b5116), false);
            put(3, b5117, bits(b5117), true);
            break;
    }
    return static_cast<uint8_t>(ramWindows & 0x07);  // $E000 is always ROM
}

// The 1 KB bank each pattern window shows from the sprite set ($5120-$5127) and the background
// set ($5128-$512B), by mode: one register per 8, 4, 2 or 1 KB.
void ChrBanks(const Mmc5State& r, uint32_t sprite[8], uint32_t background[8]) {
    const int mode = r.ChrMode & kModeBits;
    const int size = 8 >> mode;  // 1 KB windows per bank
    for (int k = 0; k < 8; ++k) {
        const int last = k | (size - 1);  // the register of the bank covering window k
        sprite[k] = static_cast<uint32_t>(r.Chr[last]) * size + (k & (size - 1));
        // The background set has four registers, the same for both pattern tables.
        const int backgroundLast = (k & 3) | (std::min(size, 4) - 1);
        background[k] = static_cast<uint32_t>(r.Chr[8 + backgroundLast]) * size + (k & (size - 1));
    }
}

void MapChr(ConsoleBoard& board, const Mmc5State& r, Machine& machine) {
    uint32_t sprite[8], background[8];
    ChrBanks(r, sprite, background);
    const auto [memory, bytes] = ChrMemory(machine);
    const size_t banks = bytes / kChrBank;
    for (int k = 0; k < 8; ++k) {
        board.TallSpritePages[k] = memory + sprite[k] % banks * kChrBank;
        board.TallBackgroundPages[k] = memory + background[k] % banks * kChrBank;
    }
    // 8x8 sprites, the background with them, and the processor's $2007 see the set written last.
    const uint8_t* const* shown =
        r.BackgroundSetLast ? board.TallBackgroundPages : board.TallSpritePages;
    for (int k = 0; k < 8; ++k) machine.PpuPages[k] = const_cast<uint8_t*>(shown[k]);
    board.Background.Patterns = memory;
    board.Background.PatternBytes = static_cast<uint32_t>(bytes);
}

void FillPage(const Mmc5State& r, Machine& machine) {
    uint8_t* page = machine.VideoRam + kFillPage;
    std::memset(page, r.FillTile, kFillTiles);
    std::memset(page + kFillTiles, (r.FillColour & 3) * 0x55, kPageBytes - kFillTiles);
}

// Everything the registers decide, applied at once: the console calls this (as the board's
// name-table hook) at power-on, after each register write and after a state load.
void Apply(ConsoleBoard& board, Machine& machine, uint8_t* pages[4]) {
    Mmc5State& r = Regs(board);
    const uint8_t ramWindows = MapPrg(r, machine);
    board.State.Extra[0] = ramWindows;
    const bool writable = r.Protect[0] == kProtect1Key && r.Protect[1] == kProtect2Key;
    board.State.PrgRamReadOnly = !writable;
    MapChr(board, r, machine);
    FillPage(r, machine);
    const uint8_t mode = r.ExMode & kModeBits;
    uint8_t* exRam = machine.VideoRam + kExRamAt;
    for (int k = 0; k < 4; ++k) {
        switch ((r.NameMap >> (k * 2)) & 3) {
            case kCiram0: pages[k] = machine.VideoRam + kConsolePages; break;
            case kCiram1: pages[k] = machine.VideoRam + kConsolePages + kPageBytes; break;
            // ExRAM as plain RAM reads as zeros to the picture unit.
            case kNameExRam:
                pages[k] = mode <= kExAttributes ? exRam : machine.VideoRam + kZeroPage;
                break;
            default: pages[k] = machine.VideoRam + kFillPage; break;
        }
    }
    std::memset(machine.VideoRam + kZeroPage, 0, kPageBytes);
    BackgroundSource& source = board.Background;
    source.TileRam = exRam;
    source.ExtendedAttributes = mode == kExAttributes;
    source.UpperBank = r.UpperChr & 3;
    // The split needs ExRAM as a name table (modes 0 and 1).
    source.SplitControl = mode <= kExAttributes ? r.Split[0] : 0;
    source.SplitScroll = r.Split[1];
    source.SplitBank = r.Split[2];
}

uint64_t DotOfCycle(uint64_t cycle) {
    return cycle * 3 + 1;
}

// The chip sees a frame while the picture unit keeps starting lines: a visible line began less
// than a line ago.
bool InFrame(const Mmc5State& r, uint64_t dot) {
    return r.Counting && dot < r.LastLineDot + kLineDots;
}

void UpdateIrq(ConsoleBoard& board) {
    const Mmc5State& r = Regs(board);
    board.State.Irq = r.IrqEnabled && r.IrqPending;
}

void Mmc5LineStarted(ConsoleBoard& board, int line, uint64_t dot) {
    Mmc5State& r = Regs(board);
    // Lines that follow one another count on; the first after a gap (the frame's top, or
    // rendering turned back on) starts the count at 0.
    const bool follows = r.Counting && r.LastLine + 1 == line && r.LastLineDot + kLineDots == dot;
    if (follows) {
        ++r.LineCount;
    } else {
        r.LineCount = 0;
        // The frame starts with no interrupt pending where the compare value can never match.
        if (r.IrqCompare == 0 || r.IrqCompare > kLastVisibleLine) r.IrqPending = false;
    }
    r.Counting = true;
    r.LastLine = static_cast<uint8_t>(line);
    r.LastLineDot = dot;
    if (r.IrqCompare != 0 && r.LineCount == r.IrqCompare) r.IrqPending = true;
    UpdateIrq(board);
}

uint64_t Mmc5NextPictureDot(const ConsoleBoard& board, uint64_t now, bool) {
    const Mmc5State& r = BoardData<Mmc5State>(board.State);
    if (!r.IrqEnabled || r.IrqPending || r.IrqCompare == 0 || r.IrqCompare > kLastVisibleLine) {
        return kNoBoardEvent;
    }
    if (InFrame(r, now) && r.IrqCompare > r.LineCount) {
        return r.LastLineDot + (r.IrqCompare - r.LineCount) * kLineDots + 1;
    }
    // Where the next frame starts is the picture unit's to know: look again a line later.
    return now + kLineDots;
}

void Mmc5RunTo(ConsoleBoard& board, uint64_t cycle) {
    Regs(board).Cycle = cycle;
}

uint8_t Mmc5Read(ConsoleBoard& board, uint16_t address, uint8_t openBus) {
    Mmc5State& r = Regs(board);
    if (address >= 0x5C00) {
        const uint8_t mode = r.ExMode & kModeBits;
        return mode >= kExPlainRam ? board.Owner->VideoRam[kExRamAt + (address & 0x3FF)] : openBus;
    }
    if (address <= kLastSoundRegister) return Mmc5SoundRead(r.Sound, address, openBus);
    switch (address) {
        case 0x5204: {
            const uint8_t value =
                static_cast<uint8_t>((r.IrqPending ? kIrqFlag : 0) |
                                     (InFrame(r, DotOfCycle(r.Cycle)) ? kInFrameFlag : 0));
            r.IrqPending = false;
            UpdateIrq(board);
            return value;
        }
        case 0x5205: return static_cast<uint8_t>(r.Multiplicand[0] * r.Multiplicand[1]);
        case 0x5206: return static_cast<uint8_t>((r.Multiplicand[0] * r.Multiplicand[1]) >> 8);
        default: return openBus;
    }
}

void Mmc5WriteExpansion(ConsoleBoard& board, uint16_t address, uint8_t value) {
    Mmc5State& r = Regs(board);
    if (address >= 0x5C00) {
        switch (r.ExMode & kModeBits) {
            case kExPlainRam: board.Owner->VideoRam[kExRamAt + (address & 0x3FF)] = value; break;
            case kExReadOnly: break;
            // As name table or attributes the RAM takes writes only while the picture unit
            // renders; otherwise it stores zeros.
            default:
                board.Owner->VideoRam[kExRamAt + (address & 0x3FF)] =
                    InFrame(r, DotOfCycle(r.Cycle)) ? value : 0;
                break;
        }
        return;
    }
    if (address <= kLastSoundRegister) {
        Mmc5SoundWrite(r.Sound, address, value);
        return;
    }
    if (address >= 0x5120 && address <= 0x512B) {
        r.Chr[address - 0x5120] = static_cast<uint16_t>(value | (r.UpperChr & 3) << 8);
        r.BackgroundSetLast = address >= 0x5128;
        return;
    }
    if (address >= 0x5113 && address <= 0x5117) {
        r.Prg[address - 0x5113] = value;
        return;
    }
    switch (address) {
        case 0x5100: r.PrgMode = value; break;
        case 0x5101: r.ChrMode = value; break;
        case 0x5102: r.Protect[0] = value & 3; break;
        case 0x5103: r.Protect[1] = value & 3; break;
        case 0x5104: r.ExMode = value & kModeBits; break;
        case 0x5105: r.NameMap = value; break;
        case 0x5106: r.FillTile = value; break;
        case 0x5107: r.FillColour = value & 3; break;
        case 0x5130: r.UpperChr = value & 3; break;
        case 0x5200: r.Split[0] = value; break;
        case 0x5201: r.Split[1] = value; break;
        case 0x5202: r.Split[2] = value; break;
        case 0x5203: r.IrqCompare = value; break;
        case 0x5204:
            r.IrqEnabled = (value & kIrqFlag) != 0;
            UpdateIrq(board);
            break;
        case 0x5205: r.Multiplicand[0] = value; break;
        case 0x5206: r.Multiplicand[1] = value; break;
        default: break;
    }
}

// $8000-$DFFF: a window showing RAM takes the write when the protection allows it.
void Mmc5Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    const int k = (address >> 13) - 4;
    if (k < 3 && (board.State.Extra[0] >> k) & 1 && !board.State.PrgRamReadOnly) {
        machine.CpuPages[4 + k][address & 0x1FFF] = value;
    }
}

void Mmc5RunSound(ConsoleBoard& board, SoundOutput* output, uint64_t cycle) {
    Mmc5SoundRun(Regs(board).Sound, output, cycle);
}

}  // namespace

void Mmc5Setup(Machine& machine) {
    DefaultMap(machine);
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard Mmc5Board() {
    ConsoleBoard board;
    board.Write = Mmc5Write;
    board.RunTo = Mmc5RunTo;
    board.NextPictureDot = Mmc5NextPictureDot;
    board.ReadExpansion = Mmc5Read;
    board.WriteExpansion = Mmc5WriteExpansion;
    board.NameTables = Apply;
    board.LineStarted = Mmc5LineStarted;
    board.RunSound = Mmc5RunSound;
    board.SeparatePatternSets = true;
    Mmc5State& r = Regs(board);
    // Power-on: 8 KB banks with the last ROM bank at $E000 (where the reset vector is read).
    r.PrgMode = 3;
    r.Prg[4] = 0xFF;
    r.ChrMode = 3;
    r.Multiplicand[0] = r.Multiplicand[1] = 0xFF;
    r.Sound = Mmc5SoundPowerOn();
    return board;
}

void Mmc5Memories(Machine& machine) {
    // iNES 1.0 images get 32 KB (SizeBoardMemories); NES 2.0 images as much as they name, up to
    // the 64 KB the boards carry.
    if (machine.BoardPrgRam.size() > 0x10000) machine.BoardPrgRam.resize(0x10000);
}
