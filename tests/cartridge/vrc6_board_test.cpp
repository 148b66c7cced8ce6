// Konami VRC6 (mappers 24 and 26) through our cartridge roms/boards/vrc6_test.s, from NES 2.0
// and iNES 1.0 headers, in the console model: banks, character layouts, mirroring, the RAM's
// enable, the interrupt counter's timing in both modes, and the battery-backed RAM.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cartridge/board_rom_run.h"
#include "tests/cartridge/cartridge_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Sled positions (2 cycles a step) at which the cartridge saw each interrupt.
constexpr uint16_t kCycleLatchC0 = 0x6010;
constexpr uint16_t kCycleLatch80 = 0x6012;
constexpr uint16_t kLineLatchFE = 0x6014;
constexpr uint16_t kLineLatchFA = 0x6016;
constexpr uint16_t kFoundMark = 0x6018;

class Vrc6Cartridge : public testing::TestWithParam<std::string> {};

TEST_P(Vrc6Cartridge, PassesItsChecksWithTheCountersTiming) {
    CurrentScratchFolder folder;
    BoardRomRun run(GetParam());
    ASSERT_EQ(run.Verdict(), "");

    // Cycle mode: the counter counts every cycle from the latch and interrupts as it wraps from
    // $FF: 64 cycles for latch $C0 (less the few the sled starts after), 64 more for $80.
    const int c0 = run.Word(kCycleLatchC0);
    const int c80 = run.Word(kCycleLatch80);
    ASSERT_NE(c0, 0xFFFF);
    EXPECT_NEAR(c0 * 2, 64, 6);
    EXPECT_NEAR((c80 - c0) * 2, 64, 1);

    // Scanline mode: four more clocks are four more lines (341 dots, 113.7 cycles).
    const int fe = run.Word(kLineLatchFE);
    const int fa = run.Word(kLineLatchFA);
    ASSERT_NE(fe, 0xFFFF);
    ASSERT_NE(fa, 0xFFFF);
    EXPECT_NEAR((fa - fe) * 2, 4 * 341 / 3, 4);
    EXPECT_NEAR(fe * 2, 2 * 341 / 3, 8);
}

INSTANTIATE_TEST_SUITE_P(Images, Vrc6Cartridge,
                         testing::Values("vrc6_24_nes20", "vrc6_24_ines", "vrc6_26_nes20",
                                         "vrc6_26_ines"));

// The RAM at $6000 is kept by the battery file, and the next start finds the cartridge's mark.
TEST(Vrc6Battery, TheRamOutlivesTheRun) {
    for (const char* name : {"vrc6_24_nes20", "vrc6_26_ines"}) {
        SCOPED_TRACE(name);
        CurrentScratchFolder folder;
        const std::filesystem::path image = folder.path() / "vrc6.nes";
        std::filesystem::copy_file(BoardRomPath(name), image);
        {
            BoardRomRun first(image.string());
            ASSERT_EQ(first.Verdict(), "");
            EXPECT_EQ(first.Byte(kFoundMark), 0);
            first.Discharge();
        }
        const std::vector<uint8_t> battery = ReadBytes(folder.path() / "vrc6.sav");
        ASSERT_EQ(battery.size(), 0x2000u);
        EXPECT_EQ(battery[0x100], 0x5A);
        BoardRomRun second(image.string());
        ASSERT_EQ(second.Verdict(), "");
        EXPECT_EQ(second.Byte(kFoundMark), 1);
    }
}

}  // namespace
