// The console's details through our own cartridges (roms/console), each run whole in the console
// model: the cartridge numbers its checks and leaves the first that failed at $6000, and what it
// measured from $6010 for the figures only the test knows (each region's timing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "machine/region.h"
#include "tests/cartridge/board_rom_run.h"

namespace {

std::string ConsoleRom(const std::string& name) {
    return "console/" + name;
}

// --- cartridges that judge themselves -----------------------------------------------------

struct VerdictCase {
    const char* name;
    const char* input;  // joypad 1's script, "-" for none
};

void PrintTo(const VerdictCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleDetail : public testing::TestWithParam<VerdictCase> {};

TEST_P(ConsoleDetail, PassesItsChecks) {
    BoardRomRun run(ConsoleRom(GetParam().name), 120, RegionChoice::Auto, GetParam().input);
    EXPECT_EQ(run.Verdict(), "");
}

INSTANTIATE_TEST_SUITE_P(Cartridges, ConsoleDetail,
                         testing::Values(VerdictCase{"unofficial_stores_test", "-"},
                                         VerdictCase{"joypad_read_test", "0:A+Start"},
                                         VerdictCase{"ppu_rendering_reads_test", "-"},
                                         VerdictCase{"oam_corruption_test", "-"}),
                         [](const auto& param) { return std::string(param.param.name); });

// --- when the frame counter's flag comes ----------------------------------------------------

// The hardware's figures (NESdev wiki, "APU Frame Counter"): a $4017 write restarts the
// sequence 3 or 4 cycles after its write cycle (by the sound unit's phase), and the 4-step
// sequence sets its flag 29828 cycles later. Each of the cartridge's thirteen runs starts its
// 13-cycle poll a cycle later than the one before, so the earliest read that saw the flag is the
// flag's first cycle. (The cartridge's own checks of both interrupt flags pass first.)
TEST(FrameCounter, FlagComes29828CyclesAfterTheRestart) {
    BoardRomRun run(ConsoleRom("frame_irq_test"));
    ASSERT_EQ(run.Verdict(), "");
    int earliest = 1 << 30;
    for (int n = 0; n < 13; ++n) {
        const int turns = run.Word(static_cast<uint16_t>(0x6010 + 2 * n));
        const int delay = n + 2;
        const int read = delay + 14 + 13 * turns + 6 * (turns / 256);
        // No run saw the flag before it came, nor more than one turn after.
        EXPECT_GE(read, 29828 + 3) << "run " << n;
        EXPECT_LE(read, 29828 + 4 + 12) << "run " << n;
        earliest = std::min(earliest, read);
    }
    EXPECT_GE(earliest, 29828 + 3);
    EXPECT_LE(earliest, 29828 + 4);
}

// --- the sample channel's fetches ---------------------------------------------------------

// Our cartridge that times the sample channel's fetches by the frame sequencer: a load takes 3
// cycles, or 4 when its halt meets a write and comes a cycle later, sixteen refills 4 each, a
// $4015 write that stops the sample stops the refills, and $4015 bit 4 falls when the sample
// ends or is stopped.
TEST(SampleFetches, TakeTheirCyclesUntilStatusStopsThem) {
    BoardRomRun run(ConsoleRom("dmc_abort_test"));
    std::string thresholds;
    for (uint16_t at = 0x6010; at < 0x6016; ++at) thresholds += " " + std::to_string(run.Byte(at));
    EXPECT_EQ(run.Verdict(), "") << "thresholds" << thresholds;
    // The base threshold inside the slide, so that every measurement could move it.
    EXPECT_GT(run.Byte(0x6010), 0);
}

// --- frame and vertical blank lengths per region ------------------------------------------

struct RegionCase {
    const char* name;
    RegionChoice region;
    int lines;            // lines per frame
    double dotsPerCycle;  // picture-unit dots per processor cycle
    int vblankLines;      // from the flag's setting to the pre-render line
};

void PrintTo(const RegionCase& c, std::ostream* out) {
    *out << c.name;
}

class RegionTiming : public testing::TestWithParam<RegionCase> {};

constexpr int kFrames = 6;
constexpr int kVblanks = 4;

TEST_P(RegionTiming, FramesAndVerticalBlanksLastTheirRegionsLength) {
    const RegionCase& c = GetParam();
    BoardRomRun run(ConsoleRom("region_timing_test"), 60, c.region);
    ASSERT_EQ(run.Verdict(), "");

    // Each frame within a cycle of one of the region's whole lengths (NTSC's 29780.67 cycles
    // make frames of 29780 and 29781); over six frames the errors do not add up.
    const double frame = 341.0 * c.lines / c.dotsPerCycle;
    double total = 0;
    for (int n = 0; n < kFrames; ++n) {
        const int cycles = run.Word(static_cast<uint16_t>(0x6010 + 2 * n));
        EXPECT_GE(cycles, std::floor(frame) - 1) << "frame " << n + 1;
        EXPECT_LE(cycles, std::ceil(frame) + 1) << "frame " << n + 1;
        total += cycles;
    }
    EXPECT_LE(std::abs(total - kFrames * frame), 1.0) << total;

    // The polling loop: 23 cycles to the first read of the flag, 11 a turn, 4 more every 256.
    // (The first vertical blank after the picture came on is left out.)
    for (int n = 1; n < kVblanks; ++n) {
        const int turns = run.Word(static_cast<uint16_t>(0x6020 + 2 * n));
        const double cycles = 23 + 11.0 * turns + 4.0 * (turns / 256);
        EXPECT_NEAR(cycles * c.dotsPerCycle / 341.0, c.vblankLines, 0.25)
            << "vertical blank " << n << ": " << turns << " turns";
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, RegionTiming,
                         testing::Values(RegionCase{"Ntsc", RegionChoice::Ntsc, 262, 3.0, 20},
                                         RegionCase{"Pal", RegionChoice::Pal, 312, 3.2, 70},
                                         RegionCase{"Dendy", RegionChoice::Dendy, 312, 3.0, 20}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
