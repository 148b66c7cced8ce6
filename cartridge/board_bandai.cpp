// Bandai's FCG boards and the Oeka Kids board.
//
// FCG-1/2 and LZ93D50 registers, sixteen a chip, repeated through its range: the FCG-1/2 at
// $6000-$7FFF (mapper 16 submapper 4), the LZ93D50 at $8000-$FFFF (submapper 5, 153, 159);
// submapper 0 (and iNES 1.0 images) answers at both, each range as its chip does.
//   $x000-$x007  1 KB character banks (153: bit 0 of $x000-$x003 is the 256 KiB program half)
//   $x008        16 KB program bank at $8000; $C000 shows the last (of the half on 153)
//   $x009        mirroring: 0 vertical, 1 horizontal, 2/3 one screen
//   $x00A        bit 0 counts; any write acknowledges; the LZ93D50 copies its latch to the
//                counter here (the FCG's $x00B-$x00C write the counter itself)
//   $x00B-$x00C  the 16-bit counter (or latch), low byte first
//   $800D        LZ93D50: the EEPROM's lines, bit 5 SCL, bit 6 SDA, bit 7 lets go of SDA so the
//                EEPROM's answer can be read; 153: bit 5 switches its RAM on
//   $6000-$7FFF  read, LZ93D50 with an EEPROM: bit 4 is SDA, the other bits the open bus
// The counter goes down once a processor cycle while counting; the interrupt rises as it
// reaches zero (from zero it goes round once). It is not stepped: RunTo moves it over any number
// of cycles at once, and NextEventCycle names the cycle whose catch-up raises the interrupt.
//
// Oeka Kids (96): $8000-$FFFF (bus conflicts) .... .CPP: P the 32 KB program bank, C the 16 KB
// half of the 32 KB of character RAM. $1000-$1FFF shows the half's last 4 KB; $0000-$0FFF its
// 4 KB chosen by a latch of the picture unit's address bits 8-9, which the board takes as the
// address moves into the name tables (from outside them). The drawing tablet is not modelled.
#include "cartridge/board_bandai.h"

#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "cartridge/mapper_handlers.h"
#include "cartridge/serial_eeprom.h"
#include "machine/machine.h"

namespace {

// Which of the chips' ranges the registers answer in.
enum class Decoding : uint8_t { Lz93d50, Fcg, Both };

// The board's own record in ConsoleBoardState::Custom.
struct BandaiRecord {
    SerialEeprom Eeprom;
    Decoding Chips;
    bool HasEeprom;
    bool Ram153;
    uint8_t Inner;  // 153: the program bank register and the 256 KiB half
    uint8_t Outer;
};

constexpr uint64_t kPeriod = 0x10000;
constexpr uint8_t kCounting = 0x01;  // $x00A
constexpr uint8_t kScl = 0x20;       // $800D
constexpr uint8_t kSda = 0x40;
constexpr uint8_t kReleaseSda = 0x80;
constexpr uint8_t kRamOn153 = 0x20;
constexpr uint8_t kSdaRead = 0x10;      // $6000-$7FFF
constexpr uint8_t kOuterBanks153 = 16;  // 16 KB banks in a 256 KiB half

constexpr size_t kX24C01Bytes = 128;
constexpr size_t k24C02Bytes = 256;
constexpr int kBatteryFlag = 2;  // header byte 6

// Ticks from a counter value until it reaches zero.
uint64_t TicksToZero(uint32_t counter) {
    return counter == 0 ? kPeriod : counter;
}

void BandaiRunTo(ConsoleBoard& board, uint64_t cycle) {
    ConsoleBoardState& s = board.State;
    const uint64_t ticks = TakeCycles(s, cycle);
    if (ticks == 0) return;
    if (ticks >= TicksToZero(s.CycleCounter)) s.Irq = true;
    s.CycleCounter = static_cast<uint32_t>((s.CycleCounter + kPeriod - ticks % kPeriod) % kPeriod);
}

uint64_t BandaiNextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || s.Irq) return kNoBoardEvent;
    return s.CounterCycle + TicksToZero(s.CycleCounter);
}

void Map153Program(Machine& machine, const BandaiRecord& r) {
    const int base = (r.Outer & 1) * kOuterBanks153;
    SwitchPrg16k(machine, 0x8000, Low8(base + (r.Inner & (kOuterBanks153 - 1))));
    SwitchPrg16k(machine, 0xC000, Low8(base + kOuterBanks153 - 1));
}

void BandaiWrite(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    BandaiRecord& r = BoardData<BandaiRecord>(s);
    const bool low = address < 0x8000;
    if (low && r.Chips == Decoding::Lz93d50) return;
    if (!low && r.Chips == Decoding::Fcg) return;
    const bool latched = !low;  // the LZ93D50's range
    uint32_t& target = latched ? s.CycleLatch : s.CycleCounter;
    const int reg = address & 0x0F;
    switch (reg) {
        case 0x8:
            if (r.Ram153) {
                r.Inner = value;
                Map153Program(machine, r);
            } else {
                SwitchPrg16k(machine, 0x8000, value);
            }
            break;
        case 0x9: SetBoardMirroring(board, machine, value & 3); break;
        case 0xA:
            s.CounterEnabled = (value & kCounting) != 0;
            s.Irq = false;
            if (latched) s.CycleCounter = s.CycleLatch;
            break;
        case 0xB: target = (target & 0xFF00) | value; break;
        case 0xC: target = (target & 0x00FF) | static_cast<uint32_t>(value) << 8; break;
        case 0xD:
            if (!latched) break;
            if (r.Ram153) {
                s.PrgRamDisabled = (value & kRamOn153) == 0;
            } else if (r.HasEeprom) {
                DriveEeprom(r.Eeprom, machine.BoardPrgRam, (value & kScl) != 0,
                            (value & (kSda | kReleaseSda)) != 0);
            }
            break;
        case 0xE:
        case 0xF: break;
        default:  // $x000-$x007
            if (!r.Ram153) {
                SwitchChr1k(machine, static_cast<uint16_t>(reg * 0x400), value);
            } else if (reg < 4) {
                // The chip's upper character lines are not wired: four registers, the same bit.
                r.Outer = value & 1;
                Map153Program(machine, r);
            }
            break;
    }
}

// $6000-$7FFF: the EEPROM's data line on bit 4.
uint8_t BandaiRead(ConsoleBoard& board, uint16_t address, uint8_t openBus) {
    if (address < 0x6000) return openBus;
    const BandaiRecord& r = BoardData<BandaiRecord>(board.State);
    return static_cast<uint8_t>((openBus & ~kSdaRead) | (EepromDataLine(r.Eeprom) ? kSdaRead : 0));
}

bool Is153(const Machine& machine) {
    return machine.MapperNumber == 153 ||
           (machine.MapperNumber == 16 && machine.Cartridge.Submapper == 3);
}

// --- Oeka Kids -------------------------------------------------------------------------------

constexpr size_t kOekaChrRam = 32 * 1024;
constexpr size_t kChrBank4k = 0x1000;
constexpr size_t kChrWindow = 0x400;
constexpr uint8_t kOekaPrg = 0x03;
constexpr uint8_t kOekaHalf = 0x04;
constexpr int kBanksPerHalf = 4;

struct OekaRecord {
    uint8_t Half;   // 0 or 1: the 16 KB half of the character RAM
    uint8_t Latch;  // 0-3: the 4 KB at $0000-$0FFF within the half
};

void MapOekaCharacters(Machine& machine, const OekaRecord& r) {
    if (machine.BoardChrRam.size() < kOekaChrRam) return;
    // Masked: a state file's record cannot point outside the RAM.
    uint8_t* half = machine.BoardChrRam.data() + (r.Half & 1) * kBanksPerHalf * kChrBank4k;
    for (int k = 0; k < 4; ++k) {
        machine.PpuPages[k] = half + (r.Latch & 3) * kChrBank4k + k * kChrWindow;
        machine.PpuPages[k + 4] = half + (kBanksPerHalf - 1) * kChrBank4k + k * kChrWindow;
    }
}

void OekaWrite(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    // The register shares the data bus with the program ROM.
    value &= machine.CpuPages[address >> 13][address & 0x1FFF];
    OekaRecord& r = BoardData<OekaRecord>(board.State);
    r.Half = (value & kOekaHalf) ? 1 : 0;
    SwitchPrg32k(machine, 0x8000, value & kOekaPrg);
    MapOekaCharacters(machine, r);
}

// The address moved into the name tables: bits 8-9 pick the 4 KB at $0000-$0FFF. While
// rendering that is every name-table fetch, so background tiles take the bank of their quarter
// of the name table (the sprites' fetches follow name-table reads of the line being drawn too).
void OekaNameTable(ConsoleBoard& board, uint16_t address) {
    OekaRecord& r = BoardData<OekaRecord>(board.State);
    const auto latch = static_cast<uint8_t>((address >> 8) & 3);
    if (latch == r.Latch) return;
    r.Latch = latch;
    MapOekaCharacters(*board.Owner, r);
}

}  // namespace

void BandaiFcgSetup(Machine& machine) {
    DefaultMap(machine);
    machine.Mapper.MapperWrite = Mapper16Write;  // the console model's board takes the writes
}

void Bandai153Setup(Machine& machine) {
    DefaultMap(machine);
    Map153Program(machine, BandaiRecord{});
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

void Bandai16Memories(Machine& machine) {
    const CartridgeInfo& info = machine.Cartridge;
    if (info.Submapper == 4) return;  // the FCG-1/2 has no EEPROM
    const bool eeprom = info.Format == HeaderFormat::Nes20 ? info.PrgNvramSize != 0
                                                           : (machine.RomFlags & kBatteryFlag) != 0;
    // An erased EEPROM reads $FF; a battery file, read after this, brings the saved bytes.
    if (eeprom) machine.BoardPrgRam.assign(k24C02Bytes, 0xFF);
}

void Bandai159Memories(Machine& machine) {
    machine.BoardPrgRam.assign(kX24C01Bytes, 0xFF);
}

ConsoleBoard BandaiFcgBoard(const Machine& machine) {
    ConsoleBoard board;
    board.Write = BandaiWrite;
    board.RunTo = BandaiRunTo;
    board.NextEventCycle = BandaiNextEventCycle;
    BandaiRecord& r = BoardData<BandaiRecord>(board.State);
    const int submapper = machine.Cartridge.Submapper;
    r.Chips = Decoding::Lz93d50;
    if (machine.MapperNumber == 16 && submapper == 4) r.Chips = Decoding::Fcg;
    if (machine.MapperNumber == 16 && submapper == 0) r.Chips = Decoding::Both;
    board.State.RegistersAt6000 = r.Chips != Decoding::Lz93d50;
    r.Ram153 = Is153(machine);
    if (r.Ram153) return board;  // its RAM at $6000 starts switched on
    // No RAM at $6000: reads there see the open bus, or the EEPROM's line.
    board.State.PrgRamDisabled = true;
    r.HasEeprom = !machine.BoardPrgRam.empty();
    r.Eeprom = SerialEeprom{};  // both lines high, nothing under way
    r.Eeprom.Chip =
        machine.BoardPrgRam.size() == kX24C01Bytes ? EepromChip::X24C01 : EepromChip::C24C02;
    if (r.HasEeprom) {
        board.ReadExpansion = BandaiRead;
        board.ReadsAt6000 = true;
    }
    return board;
}

void OekaKidsMemories(Machine& machine) {
    if (machine.BoardChrRam.size() < kOekaChrRam) machine.BoardChrRam.assign(kOekaChrRam, 0);
}

void OekaKidsSetup(Machine& machine) {
    DefaultMap(machine);
    SwitchPrg32k(machine, 0x8000, 0);
    MapOekaCharacters(machine, OekaRecord{});
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard OekaKidsBoard(const Machine&) {
    ConsoleBoard board;
    board.Write = OekaWrite;
    board.NameTableEntered = OekaNameTable;
    return board;
}
