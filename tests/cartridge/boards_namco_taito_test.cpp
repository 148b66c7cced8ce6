// Namco 163 (mapper 19) through our cartridge roms/boards/namco163_test.s in the console model:
// banks, the console's pages in the pattern windows, name tables from character ROM, the
// program RAM's protection, the chip RAM's port; and the battery file, which keeps the program
// RAM and then the chip's 128 bytes.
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

}  // namespace
