// Konami's VRC2, VRC4 (mappers 21, 22, 23, 25) and VRC3 (73): the register decoding of every
// wiring as the board table picks it (NES 2.0 submappers, iNES 1.0's both wirings at once), and
// our cartridges of roms/boards (vrc_board.s, vrc3_board.s), which check banks, mirroring, the
// RAM or VRC2's latch at $6000 and measure the interrupt counters, from both header formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/board_table.h"
#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "cartridge/console_boards.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"
#include "tests/cartridge/cartridge_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr int kInes = -1;

struct WiringCase {
    const char* name;
    int mapper;
    int submapper;     // kInes: an iNES 1.0 header
    uint16_t a0, a1;   // the processor address bits on the chip's A0 and A1
    uint16_t otherA0;  // the other wiring's A0 line under the same number (0: none)
    bool vrc2;
    bool halved;  // VRC2a
    bool consoleOnly;
};

// clang-format off
const WiringCase kWirings[] = {
    {"21.1 VRC4a", 21, 1, 0x02, 0x04, 0x40, false, false, true},
    {"21.2 VRC4c", 21, 2, 0x40, 0x80, 0x02, false, false, true},
    {"21 with VRC4a's lines", 21, kInes, 0x02, 0x04, 0x40, false, false, false},
    {"21 with VRC4c's lines", 21, kInes, 0x40, 0x80, 0x02, false, false, false},
    {"22 VRC2a", 22, 0, 0x02, 0x01, 0, true, true, false},
    {"22 iNES", 22, kInes, 0x02, 0x01, 0, true, true, false},
    {"23.1 VRC4f", 23, 1, 0x01, 0x02, 0x04, false, false, true},
    {"23.2 VRC4e", 23, 2, 0x04, 0x08, 0x01, false, false, true},
    {"23.3 VRC2b", 23, 3, 0x01, 0x02, 0x04, true, false, false},
    {"23 with VRC4f's lines", 23, kInes, 0x01, 0x02, 0x04, false, false, true},
    {"23 with VRC4e's lines", 23, kInes, 0x04, 0x08, 0x01, false, false, true},
    {"25.1 VRC4b", 25, 1, 0x02, 0x01, 0x08, false, false, true},
    {"25.2 VRC4d", 25, 2, 0x08, 0x04, 0x02, false, false, true},
    {"25.3 VRC2c", 25, 3, 0x02, 0x01, 0x08, true, false, false},
    {"25 with VRC4b's lines", 25, kInes, 0x02, 0x01, 0x08, false, false, true},
    {"25 with VRC4d's lines", 25, kInes, 0x08, 0x04, 0x02, false, false, true},
};
// clang-format on

// A wiring's cartridge as the start leaves it: board memories sized, set-up run, and the
// console model's board; writes go where the console sends them.
struct VrcRig {
    explicit VrcRig(const WiringCase& c) {
        const int chrCount = c.halved ? 16 : c.vrc2 ? 32 : 64;  // 128, 256 or 512 KB
        InstallCartridge(t.machine, 16, chrCount);
        t.machine.MapperNumber = c.mapper;
        if (c.submapper != kInes) {
            t.machine.Cartridge.Format = HeaderFormat::Nes20;
            t.machine.Cartridge.Submapper = static_cast<uint8_t>(c.submapper);
            t.machine.Cartridge.PrgRamSize = 0x2000;
        }
        kind = FindBoard(t.machine);
        if (kind == nullptr) return;
        SizeBoardMemories(t.machine, *kind);
        kind->Setup(t.machine);
        board = ConsoleBoardFor(t.machine);
    }
    void Write(uint16_t address, uint8_t value, uint64_t cycle = 0) {
        if (board.RunTo != nullptr) board.RunTo(board, cycle);
        if (board.Write != nullptr) {
            board.Write(board, t.machine, address, value, cycle);
        } else {
            t.machine.Mapper.MapperWrite(t.machine, address, value);
        }
    }
    TestMachine t;
    const BoardKind* kind = nullptr;
    ConsoleBoard board;
};

// Each register through the lines the wiring uses, the bits each register keeps, the VRC4's
// swap mode and counter registers; and where a number covers two wirings, a write on the other
// wiring's A0 line is a different register under a submapper and the same one without.
TEST(KonamiVrc, EveryWiringDecodesItsRegisters) {
    for (const WiringCase& c : kWirings) {
        SCOPED_TRACE(c.name);
        VrcRig r(c);
        ASSERT_NE(r.kind, nullptr);
        EXPECT_EQ(r.kind->ConsoleOnly, c.consoleOnly);
        const uint16_t both = c.a0 | c.a1;
        r.Write(0x8000, 0x25);         // five bits: 5
        r.Write(0xA000 | both, 0x37);  // 23
        r.Write(0xC000 | c.a1, 0xF3);  // window 3: low half-byte 3
        r.Write(0xC000 | both, 0xF1);  // its high bits: VRC2 1, VRC4 $11
        r.Write(0xE000, 0x08);         // window 6: $48
        r.Write(0xE000 | c.a0, 0x04);
        r.Write(0x9000 | c.a0, 0x01);  // horizontal
        EXPECT_EQ(PrgWindows(r.t.machine), (PrgUnits{5, 23, 30, 31}));
        const int window3 = c.halved ? 0x13 >> 1 : c.vrc2 ? 0x13 : 0x113;
        const int window6 = c.halved ? 0x48 >> 1 : 0x48;
        EXPECT_EQ(ChrWindows(r.t.machine), ChrFrom(0, {{3, window3}, {6, window6}}));
        EXPECT_EQ(r.t.machine.Mirroring, 0);
        if (c.otherA0 != 0) {
            // Under a submapper the other line is not decoded: register 0, the low half-byte.
            r.Write(0xB000 | c.otherA0, 0x0F);
            const int window0 = c.submapper == kInes ? 0xF0 : 0x0F;
            EXPECT_EQ(ChrUnit(r.t.machine, 0), window0);
        }
        if (c.vrc2) {
            r.Write(0x9000 | both, 0x00);  // every register of $9000 is the mirroring
            EXPECT_EQ(r.t.machine.Mirroring, 1);
            continue;
        }
        r.Write(0x9000 | c.a1, 0x02);  // swap mode
        EXPECT_EQ(PrgWindows(r.t.machine), (PrgUnits{30, 23, 5, 31}));
        r.Write(0x9000, 0x03);
        EXPECT_EQ(r.board.State.OneScreen, 1);
        // Latch $F0, cycle mode from cycle 100: the wrap 16 cycles on; then acknowledged.
        r.Write(0xF000, 0x00, 10);
        r.Write(0xF000 | c.a0, 0x0F, 11);
        r.Write(0xF000 | c.a1, 0x06, 100);
        EXPECT_EQ(r.board.NextEventCycle(r.board), 116u);
        r.board.RunTo(r.board, 116);
        EXPECT_TRUE(r.board.State.Irq);
        r.Write(0xF000 | both, 0x00, 120);
        EXPECT_FALSE(r.board.State.Irq);
    }
}

// --- Our cartridges ----------------------------------------------------------------------------

constexpr uint16_t kResultDone = 0x00F0;
constexpr uint16_t kResultCode = 0x00F1;
constexpr uint8_t kDoneMark = 0xA5;
constexpr uint16_t kResults = 0x0300;
constexpr uint16_t kNoInterrupt = 0xFFFF;

// Stops the run once the cartridge has left its verdict in work RAM (or its frames are spent).
class VerdictHost : public Host {
public:
    void Attach(Machine& machine) { machine_ = &machine; }
    void PumpMessages() override {
        if (Done() || ++frames_ >= 120) machine_->Running = false;
    }
    bool Done() const { return PeekProcessorMemory(*machine_, kResultDone) == kDoneMark; }

private:
    Machine* machine_ = nullptr;
    int frames_ = 0;
};

class CartridgeRun {
public:
    CartridgeRun(const std::filesystem::path& image, MachineModelKind model)
        : machine_(std::make_unique<Machine>(host_)) {
        host_.Attach(*machine_);
        machine_->ModelKind = model;
        if (!BootCartridge(*machine_, image)) {
            verdict_ = "refused";
            return;
        }
        machine_->Running = true;
        RunMachine(*machine_);
        const uint8_t code = Byte(kResultCode);
        verdict_ = !host_.Done() ? "no verdict"
                   : code == 0   ? ""
                                 : "check " + std::to_string(code) + " failed";
    }
    const std::string& Verdict() const { return verdict_; }
    bool StartedInConsole() const { return machine_->Model != nullptr; }
    uint8_t Byte(uint16_t address) const { return PeekProcessorMemory(*machine_, address); }
    // The k-th measured interrupt position (NOPs into the sled).
    int Result(int k) const {
        const auto at = static_cast<uint16_t>(kResults + 2 * k);
        return Byte(at) | Byte(static_cast<uint16_t>(at + 1)) << 8;
    }
    void Discharge() { DischargeCartridge(*machine_); }

private:
    VerdictHost host_;
    std::unique_ptr<Machine> machine_;
    std::string verdict_;
};

std::filesystem::path Image(const std::string& name) {
    return std::filesystem::path(ZORBEL_ROM_DIR) / "boards" / (name + ".nes");
}

struct CartridgeCase {
    const char* rom;
    bool vrc4;      // measures the counter
    bool bandsToo;  // banks only: the band model runs it as well
};

void PrintTo(const CartridgeCase& c, std::ostream* out) {
    *out << c.rom;
}

// clang-format off
const CartridgeCase kCartridges[] = {
    {"vrc4a_nes20", true, false}, {"vrc4c_nes20", true, false}, {"vrc4f_nes20", true, false},
    {"vrc4e_nes20", true, false}, {"vrc4b_nes20", true, false}, {"vrc4d_nes20", true, false},
    {"vrc4a_ines", true, false},  {"vrc4c_ines", true, false},  {"vrc4f_ines", true, false},
    {"vrc4e_ines", true, false},  {"vrc4b_ines", true, false},  {"vrc4d_ines", true, false},
    {"vrc2a_nes20", false, false}, {"vrc2b_nes20", false, false},
    {"vrc2c_nes20", false, true},  {"vrc2a_ines", false, true},
};
// clang-format on

class KonamiCartridge : public testing::TestWithParam<CartridgeCase> {};

// The VRC4's counter (cartridge/vrc_irq.h) as the cartridge measured it: NOP positions, two
// cycles each. Cycle mode counts every cycle; scanline mode every 341/3 cycles from the control
// write; with A set the count goes on after an acknowledge, period 256 - latch; without, the
// acknowledge stops it.
// Latch $F0 in cycle mode: the wrap 16 cycles after the control write (w, the last cycle of its
// STX) rises in the catch-up to w + 16; the cartridge's RTS and CLI take w + 1 to w + 8 and the
// sled's NOPs start at w + 9, each polling in its first cycle: the first to see the line is NOP
// 4 (w + 17), and the interrupt follows it. Scanline mode, latch $FE: two prescaler periods,
// 114 + 114 cycles, NOP 110 the first to see it.
constexpr int kSixteenCycles = 5;
constexpr int kTwoLines = 111;

void ExpectVrc4Counter(const CartridgeRun& run) {
    EXPECT_EQ(run.Result(0), kSixteenCycles);
    EXPECT_EQ(run.Result(2), kTwoLines);
    EXPECT_EQ(run.Result(1) - run.Result(0), (0x20 - 0x10) / 2);
    EXPECT_NEAR((run.Result(3) - run.Result(2)) * 2, 4 * 341 / 3, 2);
    EXPECT_EQ(run.Result(4) - run.Result(0), (0x80 - 0x10) / 2);
    EXPECT_EQ((run.Result(5) - run.Result(4)) - (run.Result(7) - run.Result(6)), (0x80 - 0xC0) / 2);
    EXPECT_NE(run.Result(8), kNoInterrupt);
    EXPECT_EQ(run.Result(9), kNoInterrupt);
}

TEST_P(KonamiCartridge, PassesItsChecks) {
    const CartridgeCase& c = GetParam();
    CurrentScratchFolder folder;
    CartridgeRun run(Image(c.rom), MachineModelKind::Console);
    ASSERT_EQ(run.Verdict(), "");
    if (c.vrc4) ExpectVrc4Counter(run);
    if (c.bandsToo) {
        CartridgeRun bands(Image(c.rom), MachineModelKind::Bands);
        EXPECT_FALSE(bands.StartedInConsole());
        EXPECT_EQ(bands.Verdict(), "") << "band model";
    }
}

INSTANTIATE_TEST_SUITE_P(Images, KonamiCartridge, testing::ValuesIn(kCartridges),
                         [](const testing::TestParamInfo<CartridgeCase>& test) {
                             return std::string(test.param.rom);
                         });

// A VRC4 wiring under a submapper starts in the console model whatever the setting.
TEST(KonamiCartridges, Vrc4WiringsStartInTheConsoleModel) {
    CurrentScratchFolder folder;
    CartridgeRun run(Image("vrc4e_nes20"), MachineModelKind::Bands);
    EXPECT_TRUE(run.StartedInConsole());
    EXPECT_EQ(run.Verdict(), "");
}

// The VRC4's RAM kept by the battery file when the header names a battery: the cartridge's
// bytes at $6000 and $7FFF (an NES 2.0 copy of ours with 8 KB of battery-backed RAM).
TEST(KonamiCartridges, Vrc4BatteryKeepsItsRam) {
    std::ifstream in(Image("vrc4d_nes20"), std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), 16u);
    image[6] = static_cast<char>(image[6] | 0x02);  // battery
    image[10] = 0x70;                               // 8 KB kept, none volatile
    CurrentScratchFolder folder;
    std::ofstream("vrc4d.nes", std::ios::binary)
        .write(image.data(), static_cast<std::streamsize>(image.size()));
    {
        CartridgeRun run("vrc4d.nes", MachineModelKind::Console);
        ASSERT_EQ(run.Verdict(), "");
        run.Discharge();
    }
    std::ifstream save("vrc4d.sav", std::ios::binary);
    ASSERT_TRUE(save);
    std::vector<char> ram((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
    ASSERT_EQ(ram.size(), 0x2000u);
    EXPECT_EQ(static_cast<uint8_t>(ram[0]), 0x5A);
    EXPECT_EQ(static_cast<uint8_t>(ram[0x1FFF]), 0xA5);
}

// VRC3: banks, RAM, character RAM and fixed mirroring by the cartridge; its counter: 16 bits
// counted every cycle, or only the low byte in 8-bit mode (reloaded from the latch's low
// byte), A deciding whether counting goes on after an acknowledge.
TEST(KonamiCartridges, Vrc3PassesItsChecksAndCounts) {
    for (const char* rom : {"vrc3_nes20", "vrc3_ines"}) {
        SCOPED_TRACE(rom);
        CurrentScratchFolder folder;
        CartridgeRun run(Image(rom), MachineModelKind::Bands);
        EXPECT_TRUE(run.StartedInConsole());
        ASSERT_EQ(run.Verdict(), "");
        EXPECT_EQ(run.Result(0), kSixteenCycles);            // latch $FFF0, as VRC4's $F0
        EXPECT_EQ(run.Result(1) - run.Result(0), 0x10 / 2);  // latch $FFE0 against $FFF0
        EXPECT_EQ(run.Result(2), run.Result(0));             // 8-bit $12F0 counts as $FFF0
        EXPECT_EQ(run.Result(3) - run.Result(0), 0x70 / 2);  // $FF80
        EXPECT_EQ((run.Result(4) - run.Result(3)) - (run.Result(6) - run.Result(5)), -0x40 / 2);
        EXPECT_EQ(run.Result(7), run.Result(3));  // 8-bit $0080
        EXPECT_EQ((run.Result(8) - run.Result(7)) - (run.Result(10) - run.Result(9)), -0x40 / 2);
        EXPECT_NE(run.Result(11), kNoInterrupt);
        EXPECT_EQ(run.Result(12), kNoInterrupt);
    }
}

}  // namespace
