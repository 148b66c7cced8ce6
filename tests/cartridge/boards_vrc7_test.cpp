// Konami VRC7 (mapper 85) through our cartridges in the console model: roms/boards/vrc7_test.s
// (banks, register decoding by submapper, mirroring, RAM switch, interrupt counter) and
// roms/boards/vrc7_sound.s (one FM tone, heard through the machine's sound).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge_start.h"
#include "machine/machine_run.h"
#include "tests/cartridge/board_rom_run.h"
#include "tests/console/cartridge_sound.h"
#include "tests/support/scratch_folder.h"

namespace {

// Sled positions (2 cycles a step) at which the cartridge saw each interrupt.
constexpr uint16_t kCycleLatchF0 = 0x6010;
constexpr uint16_t kCycleLatchE0 = 0x6012;
constexpr uint16_t kLineLatchFE = 0x6014;
constexpr uint16_t kLineLatchFA = 0x6016;

class Vrc7Cartridge : public testing::TestWithParam<std::string> {};

TEST_P(Vrc7Cartridge, PassesItsChecksWithTheCountersTiming) {
    CurrentScratchFolder folder;
    BoardRomRun run(GetParam());
    ASSERT_EQ(run.Verdict(), "");
    // Cycle mode: 16 more counts are 16 more cycles.
    const int f0 = run.Word(kCycleLatchF0), e0 = run.Word(kCycleLatchE0);
    ASSERT_NE(f0, 0xFFFF);
    ASSERT_NE(e0, 0xFFFF);
    EXPECT_NEAR((e0 - f0) * 2, 16, 2);
    // Scanline mode: 4 more counts are 4 more lines of 341/3 cycles.
    const int fe = run.Word(kLineLatchFE), fa = run.Word(kLineLatchFA);
    ASSERT_NE(fe, 0xFFFF);
    ASSERT_NE(fa, 0xFFFF);
    EXPECT_NEAR((fa - fe) * 2, 4 * 341 / 3, 4);
    EXPECT_NEAR(fe * 2, 2 * 341 / 3, 8);
}

INSTANTIATE_TEST_SUITE_P(Images, Vrc7Cartridge,
                         testing::Values("vrc7a_nes20", "vrc7b_nes20", "vrc7a_ines", "vrc7b_ines"));

// The sound cartridge's 440 Hz tone: the time between the first and the last rising zero
// crossing (each placed between its two samples) over the whole periods between them.
TEST(Vrc7SoundCartridge, ToneHasItsFrequency) {
    const std::vector<double> samples = PlayCartridge("vrc7_sound.nes", 60);
    ASSERT_GE(samples.size(), 59 * kSamplesPerFrame);
    const size_t from = 20 * kSamplesPerFrame, to = 59 * kSamplesPerFrame;
    double first = -1, last = -1, peak = 0;
    int periods = -1;
    for (size_t i = from + 1; i < to; ++i) {
        peak = std::max(peak, std::abs(samples[i]));
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double at = double(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0) first = at;
            last = at;
            ++periods;
        }
    }
    ASSERT_GT(periods, 100);
    const double hz = periods * 48000.0 / (last - first);
    std::printf("VRC7 tone: %.2f Hz (440.0 expected), peak %.0f\n", hz, peak);
    EXPECT_NEAR(hz, 440.0, 4.4);
    EXPECT_GT(peak, 1000);
}

}  // namespace
