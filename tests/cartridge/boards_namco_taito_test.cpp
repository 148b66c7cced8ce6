// Namco's 163 (mapper 19) and 175/340 (210), Taito's TC0690 (48), X1-005 (80, 207) and X1-017
// (82) through our cartridges in roms/boards, each from an NES 2.0 and an iNES 1.0 header, in
// the console model: banks, mirroring, name tables, RAM and its protection, the Namco 163's chip
// RAM port and the battery file that keeps it, the TC0690's interrupt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cartridge/board_rom_run.h"
#include "tests/support/scratch_folder.h"

namespace {

class Namco163Cartridge : public testing::TestWithParam<std::string> {};

TEST_P(Namco163Cartridge, PassesItsChecks) {
    CurrentScratchFolder folder;
    BoardRomRun run(GetParam());
    EXPECT_EQ(run.Verdict(), "");
}

INSTANTIATE_TEST_SUITE_P(Images, Namco163Cartridge,
                         testing::Values("namco163_nes20", "namco163_ines"));

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The battery file: 8 KB of program RAM, then the chip RAM. The cartridge leaves $F0 at chip
// address $7C and $11 at $6100; given a file, it reports chip byte $50 and $7000 at power-on.
TEST(Namco163Battery, KeepsTheProgramRamAndTheChipRam) {
    for (const std::string name : {"namco163_nes20", "namco163_ines"}) {
        CurrentScratchFolder folder;
        const std::filesystem::path rom = folder.path() / (name + ".nes");
        std::filesystem::copy_file(BoardRomPath(name), rom);
        const std::filesystem::path save = folder.path() / (name + ".sav");
        {
            BoardRomRun run(rom.string());
            ASSERT_EQ(run.Verdict(), "") << name;
            run.Discharge();
        }
        std::vector<uint8_t> bytes = ReadAll(save);
        ASSERT_EQ(bytes.size(), 0x2000u + 128) << name;
        EXPECT_EQ(bytes[0x100], 0x11);
        EXPECT_EQ(bytes[0x2000 + 0x7C], 0xF0);           // the tone's length register
        std::fill(bytes.begin(), bytes.begin() + 4, 0);  // the verdict, so that it is new
        bytes[0x1000] = 0x66;                            // $7000
        bytes[0x2000 + 0x50] = 0x77;                     // chip address $50
        WriteAll(save, bytes);
        BoardRomRun again(rom.string());
        ASSERT_EQ(again.Verdict(), "") << name;
        EXPECT_EQ(again.Byte(0x6010), 0x77) << name;
        EXPECT_EQ(again.Byte(0x6011), 0x66) << name;
    }
}

class BoardCartridge : public testing::TestWithParam<std::string> {};

TEST_P(BoardCartridge, PassesItsChecks) {
    CurrentScratchFolder folder;
    BoardRomRun run(GetParam());
    EXPECT_EQ(run.Verdict(), "");
}

INSTANTIATE_TEST_SUITE_P(Images, BoardCartridge,
                         testing::Values("namco175_nes20", "namco340_nes20", "namco210_ines",
                                         "taito82_nes20", "taito82_ines"));

// X1-005 has no RAM at $6000: the cartridge leaves its verdict in the chip's own RAM ($7F10,
// $7F11), the first bytes of the board's own memory.
class X1005Cartridge : public testing::TestWithParam<std::string> {};

TEST_P(X1005Cartridge, PassesItsChecks) {
    CurrentScratchFolder folder;
    BoardRomRun run(GetParam(), 20);
    const std::vector<uint8_t>& ram = run.machine().BoardPrgRam;
    ASSERT_GE(ram.size(), 0x80u);
    EXPECT_EQ(ram[0x11], 0xA5) << "no verdict";
    EXPECT_EQ(ram[0x10], 0) << "failed check";
}

INSTANTIATE_TEST_SUITE_P(Images, X1005Cartridge,
                         testing::Values("taito80_nes20", "taito80_ines", "taito207_nes20",
                                         "taito207_ines"));

// TC0690: latch 5 written inverted; the counter clocks on the pre-render line (loading 5) and
// lines 0-4, so the interrupt comes once, at line 4's clock: 25 lines and the clock's 260 dots
// from vertical blank's start, about 2925 cycles, less the 30 or so the cartridge spends before
// its 26-cycle loop: about 111 passes.
class Tc0690Cartridge : public testing::TestWithParam<std::string> {};

TEST_P(Tc0690Cartridge, ItsCounterRaisesTheInterruptOnce) {
    CurrentScratchFolder folder;
    BoardRomRun run(GetParam());
    ASSERT_EQ(run.Verdict(), "");
    EXPECT_EQ(run.Byte(0x6010), 1);
    EXPECT_NEAR(run.Byte(0x6011), 111, 3);
}

INSTANTIATE_TEST_SUITE_P(Images, Tc0690Cartridge, testing::Values("tc0690_nes20", "tc0690_ines"));

}  // namespace
