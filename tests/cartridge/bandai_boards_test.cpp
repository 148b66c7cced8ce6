// Bandai's boards (cartridge/board_bandai.cpp): the serial EEPROMs' protocol driven line by
// line, our cartridges of roms/boards/bandai_board.s (banks, mirroring, both kinds of interrupt
// counter, the EEPROM from the processor, 153's RAM and program half) from NES 2.0 and iNES 1.0
// headers, the EEPROM's bytes through the battery file and a save state taken halfway through a
// write, and the Oeka Kids board's banks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/board_table.h"
#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "cartridge/console_boards.h"
#include "cartridge/machine_state_file.h"
#include "cartridge/serial_eeprom.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"
#include "tests/cartridge/cartridge_fixture.h"
#include "tests/console_ppu/picture_board.h"
#include "tests/support/scratch_folder.h"

namespace {

// --- The EEPROM protocol, line by line -----------------------------------------------------------

// A program's side of the two lines, as the boards' games drive them.
class Bus {
public:
    Bus(EepromChip chip, size_t size) : memory(size, 0xFF) { eeprom.Chip = chip; }

    void Lines(bool scl, bool sda) { DriveEeprom(eeprom, memory, scl, sda); }
    void Start() {
        Lines(false, true);
        Lines(true, true);
        Lines(true, false);
        Lines(false, false);
    }
    void Stop() {
        Lines(false, false);
        Lines(true, false);
        Lines(true, true);
        Lines(false, true);
    }
    // Eight bits, then the acknowledge clock with SDA let go: true = acknowledged.
    bool Send(uint8_t byte) {
        for (int i = 0; i < 8; ++i) {
            const int shift = LeastFirst() ? i : 7 - i;
            const bool bit = ((byte >> shift) & 1) != 0;
            Lines(false, bit);
            Lines(true, bit);
            Lines(false, bit);
        }
        Lines(false, true);
        Lines(true, true);
        const bool acked = !EepromDataLine(eeprom);
        Lines(false, true);
        return acked;
    }
    uint8_t Read(bool ack) {
        int byte = 0;
        for (int i = 0; i < 8; ++i) {
            Lines(false, true);
            Lines(true, true);
            const int bit = EepromDataLine(eeprom) ? 1 : 0;
            byte = LeastFirst() ? byte | bit << i : byte << 1 | bit;
            Lines(false, true);
        }
        Lines(false, !ack);
        Lines(true, !ack);
        Lines(false, !ack);
        return static_cast<uint8_t>(byte);
    }
    bool LeastFirst() const { return eeprom.Chip == EepromChip::X24C01; }

    SerialEeprom eeprom;
    std::vector<uint8_t> memory;
};

struct ProtocolCase {
    const char* name;
    EepromChip chip;
    std::vector<std::pair<int, uint8_t>> before;  // memory bytes set first
    // S start, P stop, wXX send a byte, rA / rN read one and acknowledge it or not.
    const char* steps;
    const char* acks;  // the chip's answer to each byte sent: 1 acknowledged, 0 not
    std::vector<uint8_t> reads;
    std::vector<std::pair<int, uint8_t>> after;  // memory bytes expected
};

void RunProtocolCase(const ProtocolCase& c) {
    SCOPED_TRACE(c.name);
    Bus bus(c.chip, c.chip == EepromChip::X24C01 ? 128 : 256);
    for (const auto& [at, byte] : c.before) bus.memory[at] = byte;
    std::string acks;
    std::vector<uint8_t> reads;
    const std::string steps = c.steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        switch (steps[i]) {
            case 'S': bus.Start(); break;
            case 'P': bus.Stop(); break;
            case 'w':
                acks +=
                    bus.Send(static_cast<uint8_t>(std::stoi(steps.substr(i + 1, 2), nullptr, 16)))
                        ? '1'
                        : '0';
                i += 2;
                break;
            case 'r': reads.push_back(bus.Read(steps[++i] == 'A')); break;
            default: break;
        }
    }
    EXPECT_EQ(acks, c.acks);
    EXPECT_EQ(reads, c.reads);
    for (const auto& [at, byte] : c.after) EXPECT_EQ(bus.memory[at], byte) << "at " << at;
}

TEST(SerialEeprom, Protocols) {
    using enum EepromChip;
    const ProtocolCase cases[] = {
        {"24C02: byte write, then a random read through a repeated start",
         C24C02,
         {},
         "S wA0 w10 w5A P S wA0 w10 S wA1 rN P",
         "111111",
         {0x5A},
         {{0x10, 0x5A}, {0x11, 0xFF}}},
        {"24C02: a sequential write goes round its page of four",
         C24C02,
         {},
         "S wA0 w0E w01 w02 w03 P",
         "11111",
         {},
         {{0x0E, 1}, {0x0F, 2}, {0x0C, 3}, {0x10, 0xFF}}},
        {"24C02: a sequential read goes on across pages and round the end",
         C24C02,
         {{0xFE, 7}, {0xFF, 8}, {0x00, 9}},
         "S wA0 wFE S wA1 rA rA rN P",
         "111",
         {7, 8, 9},
         {}},
        {"24C02: a current-address read follows the last byte written",
         C24C02,
         {{0x21, 0x66}},
         "S wA0 w20 w44 P S wA1 rN P",
         "1111",
         {0x66},
         {{0x20, 0x44}}},
        {"24C02: another device's byte goes unanswered until the next start",
         C24C02,
         {},
         "S wB0 w10 w77 P S wA1 rN P",
         "0001",
         {0xFF},
         {{0x10, 0xFF}}},
        {"24C02: no acknowledge from the program ends the read",
         C24C02,
         {{0x00, 0x12}},
         "S wA0 w00 S wA1 rN w55 P",
         "1110",
         {0x12},
         {{0x01, 0xFF}}},
        {"X24C01: address and read bit, least significant bit first",
         X24C01,
         {},
         "S w05 w5A w6B P S w85 rA rN P",
         "1111",
         {0x5A, 0x6B},
         {{0x05, 0x5A}, {0x06, 0x6B}}},
        {"X24C01: reads go round its 128 bytes",
         X24C01,
         {{0x7F, 1}, {0x00, 2}},
         "S wFF rA rN P",
         "1",
         {1, 2},
         {}},
    };
    for (const ProtocolCase& c : cases) RunProtocolCase(c);
}

// A stop in the middle of a byte abandons it: nothing is stored, and only a start wakes the
// chip again.
TEST(SerialEeprom, StopInTheMiddleOfAByte) {
    Bus bus(EepromChip::C24C02, 256);
    bus.Start();
    ASSERT_TRUE(bus.Send(0xA0));
    ASSERT_TRUE(bus.Send(0x40));
    for (int i = 0; i < 4; ++i) {
        bus.Lines(false, false);
        bus.Lines(true, false);
        bus.Lines(false, false);
    }
    bus.Stop();
    EXPECT_FALSE(bus.Send(0x00));
    EXPECT_EQ(bus.memory[0x40], 0xFF);
}

// --- Our cartridges -----------------------------------------------------------------------------

constexpr uint16_t kResultDone = 0x00F0;
constexpr uint16_t kResultCode = 0x00F1;
constexpr uint16_t kStage = 0x00F2;
constexpr uint8_t kDoneMark = 0xA5;
constexpr uint16_t kSaved = 0x0300;  // what the EEPROM held at $10-$13 at the start
constexpr uint8_t kPattern[4] = {0x5A, 0xA5, 0x3C, 0xC3};
constexpr uint8_t kEepromAt = 0x10;

class PumpHost : public Host {
public:
    void PumpMessages() override {
        ++frames;
        if (onPump) onPump();
        if (Done() || frames >= 300) machine->Running = false;
    }
    bool Done() const { return PeekProcessorMemory(*machine, kResultDone) == kDoneMark; }

    Machine* machine = nullptr;
    int frames = 0;
    std::function<void()> onPump;
};

std::filesystem::path Image(const std::string& name) {
    return std::filesystem::path(ZORBEL_ROM_DIR) / "boards" / (name + ".nes");
}

// One of our cartridges in the console model, kept for the test to look into.
struct CartridgeRun {
    explicit CartridgeRun(const std::string& name) : machine(std::make_unique<Machine>(host)) {
        host.machine = machine.get();
        machine->ModelKind = MachineModelKind::Console;
        started = BootCartridge(*machine, Image(name));
    }
    // "" when every check held; else which failed.
    std::string Run() {
        if (!started) return "refused";
        machine->Running = true;
        RunMachine(*machine);
        if (!host.Done()) return "no verdict, stage " + std::to_string(Peek(kStage));
        const uint8_t code = Peek(kResultCode);
        return code == 0 ? std::string() : "check " + std::to_string(code) + " failed";
    }
    uint8_t Peek(uint16_t address) const { return PeekProcessorMemory(*machine, address); }
    std::vector<uint8_t> Saved() const {
        std::vector<uint8_t> bytes;
        for (uint16_t i = 0; i < 4; ++i) bytes.push_back(Peek(static_cast<uint16_t>(kSaved + i)));
        return bytes;
    }

    PumpHost host;
    std::unique_ptr<Machine> machine;
    bool started = false;
};

struct CartridgeCase {
    const char* rom;
    const char* board;
};

void PrintTo(const CartridgeCase& c, std::ostream* out) {
    *out << c.rom;
}

const CartridgeCase kCartridges[] = {
    {"board_bandai_lz93d50_nes20", "16.5 LZ93D50: $8000 only, latched counter, 24C02"},
    {"board_bandai_lz93d50", "16 (iNES 1.0, battery): both ranges, 24C02"},
    {"board_bandai_fcg_nes20", "16.4 FCG-1/2: $6000 only, the counter written directly"},
    {"board_bandai_fcg", "16 (iNES 1.0): the FCG's range of a board answering at both"},
    {"board_bandai_159_nes20", "159: X24C01"},
    {"board_bandai_159", "159 (iNES 1.0)"},
    {"board_bandai_153_nes20", "153: 8 KB RAM and its switch, the 256 KiB half"},
    {"board_bandai_153", "153 (iNES 1.0)"},
};

class BandaiCartridges : public testing::TestWithParam<CartridgeCase> {};

TEST_P(BandaiCartridges, PassTheirChecks) {
    CurrentScratchFolder folder;
    CartridgeRun run(GetParam().rom);
    EXPECT_EQ(run.Run(), "") << GetParam().board;
    EXPECT_EQ(run.machine->MapperNumber,
              std::string(GetParam().rom).find("159") != std::string::npos   ? 159
              : std::string(GetParam().rom).find("153") != std::string::npos ? 153
                                                                             : 16);
}

INSTANTIATE_TEST_SUITE_P(Cartridges, BandaiCartridges, testing::ValuesIn(kCartridges),
                         [](const testing::TestParamInfo<CartridgeCase>& test) {
                             return std::string(test.param.rom);
                         });

// What the cartridge wrote to its EEPROM is in the battery file when the cartridge comes out,
// and comes back the next time it starts.
TEST(BandaiEeprom, BatteryFileKeepsTheBytes) {
    struct Case {
        const char* rom;
        size_t bytes;
    };
    for (const Case& c :
         {Case{"board_bandai_lz93d50_nes20", 256}, Case{"board_bandai_lz93d50", 256},
          Case{"board_bandai_159_nes20", 128}, Case{"board_bandai_159", 128}}) {
        SCOPED_TRACE(c.rom);
        CurrentScratchFolder folder;
        const std::string sav = std::string(c.rom) + ".sav";
        {
            CartridgeRun first(c.rom);
            ASSERT_EQ(first.Run(), "");
            EXPECT_EQ(first.Saved(), std::vector<uint8_t>(4, 0xFF));  // an erased chip
            DischargeCartridge(*first.machine);
        }
        const std::vector<uint8_t> file = ReadBytes(sav);
        ASSERT_EQ(file.size(), c.bytes);
        std::vector<uint8_t> expected(c.bytes, 0xFF);
        std::copy(std::begin(kPattern), std::end(kPattern), expected.begin() + kEepromAt);
        EXPECT_EQ(file, expected);

        CartridgeRun second(c.rom);
        ASSERT_EQ(second.Run(), "");
        EXPECT_EQ(second.Saved(), std::vector<uint8_t>(std::begin(kPattern), std::end(kPattern)));
    }
}

// The FCG-1/2 board has no EEPROM: no battery file, and nothing answers at $6000.
TEST(BandaiEeprom, FcgBoardHasNone) {
    CurrentScratchFolder folder;
    CartridgeRun run("board_bandai_fcg_nes20");
    ASSERT_EQ(run.Run(), "");
    EXPECT_TRUE(run.machine->BoardPrgRam.empty());
    DischargeCartridge(*run.machine);
    EXPECT_FALSE(std::filesystem::exists("board_bandai_fcg_nes20.sav"));
}

// A state taken while the cartridge waits halfway through its four-byte write (two bytes sent)
// holds the EEPROM's place in the protocol and its bytes: loaded into a fresh machine, the
// write goes on where it was and the cartridge reads all four back.
TEST(BandaiEeprom, StateTakenHalfwayThroughAWrite) {
    for (const char* rom : {"board_bandai_lz93d50_nes20", "board_bandai_159"}) {
        SCOPED_TRACE(rom);
        std::vector<uint8_t> state;
        std::vector<uint8_t> straightEeprom;
        {
            CurrentScratchFolder folder;
            CartridgeRun straight(rom);
            straight.host.onPump = [&] {
                if (state.empty() && straight.Peek(kStage) == 1) {
                    state = SaveMachineState(*straight.machine);
                }
            };
            ASSERT_EQ(straight.Run(), "");
            ASSERT_FALSE(state.empty()) << "the cartridge never waited halfway";
            straightEeprom = straight.machine->BoardPrgRam;
        }
        CurrentScratchFolder folder;
        CartridgeRun resumed(rom);
        bool loaded = false;
        resumed.host.onPump = [&] {
            if (loaded) return;
            loaded = true;
            ASSERT_TRUE(LoadMachineState(*resumed.machine, state));
            EXPECT_EQ(resumed.Peek(kStage), 1);
        };
        EXPECT_EQ(resumed.Run(), "");
        EXPECT_TRUE(loaded);
        EXPECT_EQ(resumed.machine->BoardPrgRam, straightEeprom);
    }
}

// --- Oeka Kids (96)
// -------------------------------------------------------------------------------

// The register at $8000-$FFFF (ANDed with the program ROM's byte there): the 32 KB program
// bank, and the 16 KB half of the character RAM whose last 4 KB shows at $1000.
TEST(OekaKids, ProgramBankAndCharacterHalf) {
    TestMachine t;
    InstallCartridge(t.machine, 8, 0);
    t.machine.MapperNumber = 96;
    const BoardKind* kind = FindBoard(t.machine);
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->ConsoleOnly);
    SizeBoardMemories(t.machine, *kind);
    ASSERT_EQ(t.machine.BoardChrRam.size(), 32u * 1024);
    kind->Setup(t.machine);
    ConsoleBoard board = ConsoleBoardFor(t.machine);
    const uint8_t* ram = t.machine.BoardChrRam.data();
    EXPECT_EQ(t.machine.PpuPages[0], ram);
    EXPECT_EQ(t.machine.PpuPages[4], ram + 3 * 0x1000);
    // Each 8 KB unit of the ROM holds its own number, which the written value is ANDed with:
    // at $E000 (unit 3) 7 leaves bank 3 and the first half; at $8000 then (unit 12) 5 leaves 4,
    // the second half and bank 0.
    board.Write(board, t.machine, 0xE000, 0x07, 0);
    EXPECT_EQ(PrgWindows(t.machine), (PrgUnits{12, 13, 14, 15}));
    EXPECT_EQ(t.machine.PpuPages[0], ram);
    board.Write(board, t.machine, 0x8000, 0x05, 0);
    EXPECT_EQ(PrgWindows(t.machine), (PrgUnits{0, 1, 2, 3}));
    EXPECT_EQ(t.machine.PpuPages[0], ram + 4 * 0x1000);
    EXPECT_EQ(t.machine.PpuPages[7], ram + 7 * 0x1000 + 3 * 0x400);
}

// The latch of the lower 4 KB: bits 8-9 of an address the picture unit moves into the name
// tables, within the half the register chose.
TEST(OekaKids, NameTableAddressPicksTheLowerBank) {
    TestMachine t;
    InstallCartridge(t.machine, 8, 0);
    t.machine.MapperNumber = 96;
    const BoardKind* kind = FindBoard(t.machine);
    ASSERT_NE(kind, nullptr);
    SizeBoardMemories(t.machine, *kind);
    kind->Setup(t.machine);
    ConsoleBoard board = ConsoleBoardFor(t.machine);
    board.Owner = &t.machine;
    const uint8_t* ram = t.machine.BoardChrRam.data();
    board.NameTableEntered(board, 0x2300);
    EXPECT_EQ(t.machine.PpuPages[0], ram + 3 * 0x1000);
    EXPECT_EQ(t.machine.PpuPages[3], ram + 3 * 0x1000 + 3 * 0x400);
    board.Write(board, t.machine, 0xE000, 0x07, 0);  // the first half (bit 2 ANDed away)
    board.Write(board, t.machine, 0x8000, 0x04, 0);  // unit 12 lets bit 2 through: second half
    EXPECT_EQ(t.machine.PpuPages[0], ram + 7 * 0x1000);
    board.NameTableEntered(board, 0x2E40);  // bits 8-9 of $2E40: 2
    EXPECT_EQ(t.machine.PpuPages[0], ram + 6 * 0x1000);
    EXPECT_EQ(t.machine.PpuPages[4], ram + 7 * 0x1000);
}

// The picture unit's report of addresses entering the name tables: once for each name-table
// fetch that follows a pattern fetch, the same from the whole-line path as dot by dot, and for
// processor accesses that move the address there.
TEST(PictureNameTableWatch, ReportsEachEntry) {
    struct Watch {
        PictureBoard board;
        std::vector<uint16_t> entered;
        Watch() {
            board.Unit.NameTableContext = &entered;
            board.Unit.NameTableEntered = [](void* context, uint16_t address) {
                static_cast<std::vector<uint16_t>*>(context)->push_back(address);
            };
            board.Settle();
        }
    };
    Watch cpu;
    cpu.board.SetAddress(0x2345);
    cpu.board.Write(7, 0x11);  // stays in the name tables
    cpu.board.SetAddress(0x0010);
    cpu.board.SetAddress(0x2100);
    cpu.board.SetAddress(0x3F00);
    cpu.board.SetAddress(0x2C00);
    EXPECT_EQ(cpu.entered, (std::vector<uint16_t>{0x2345, 0x2100, 0x2C00}));

    Watch whole, dots;
    for (Watch* w : {&whole, &dots}) {
        w->board.SetAddress(0x2000);
        w->board.Write(1, 0x18);  // background and sprites on
        w->board.RunUntil(20, 0);
        w->entered.clear();
    }
    whole.board.Unit.RunTo(whole.board.Unit.Dots() + 341);
    for (int dot = 0; dot < 341; ++dot) dots.board.Unit.RunTo(dots.board.Unit.Dots() + 1);
    EXPECT_EQ(whole.entered, dots.entered);
    // 32 tiles but the first (it follows the previous line's unused name-table fetches), 8
    // sprite slots, 2 tiles for the next line and the first of the two unused fetches.
    EXPECT_EQ(whole.entered.size(), 42u);
}

}  // namespace
