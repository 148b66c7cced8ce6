// Sunsoft's and Irem's boards through our cartridges of roms/boards (each checks its board from
// reset and leaves its verdict in work RAM, see board_check.inc), from NES 2.0 and iNES 1.0
// headers; the Sunsoft 5B's channels on their own; and a 5B tone played from our cartridge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge_start.h"
#include "console_apu/sunsoft5b_sound.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"
#include "tests/console/cartridge_sound.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr uint16_t kResultDone = 0x00F0;
constexpr uint16_t kResultCode = 0x00F1;
constexpr uint16_t kIrqLoops = 0x00E0;  // what the cartridges' interrupt timings measured
constexpr uint8_t kDoneMark = 0xA5;
constexpr int kMostFrames = 120;

class VerdictHost : public Host {
public:
    Machine* machine = nullptr;
    int frames = 0;
    bool Done() const { return PeekProcessorMemory(*machine, kResultDone) == kDoneMark; }
    void PumpMessages() override {
        if (Done() || ++frames >= kMostFrames) machine->Running = false;
    }
};

// "" when the cartridge's checks all held; else which failed.
std::string RunBoardCartridge(const std::string& name, MachineModelKind model) {
    const std::filesystem::path image =
        std::filesystem::path(ZORBEL_ROM_DIR) / "boards" / (name + ".nes");
    if (!std::filesystem::exists(image)) return "missing: " + image.string();
    VerdictHost host;
    auto machine = std::make_unique<Machine>(host);
    host.machine = machine.get();
    machine->ModelKind = model;
    if (!BootCartridge(*machine, image)) return "refused";
    machine->Running = true;
    RunMachine(*machine);
    if (!host.Done()) return "no verdict";
    const auto peek = [&](uint16_t a) { return PeekProcessorMemory(*machine, a); };
    std::printf("%s: interrupt after %d and %d loops\n", name.c_str(), peek(kIrqLoops),
                peek(kIrqLoops + 1));
    const uint8_t code = peek(kResultCode);
    return code == 0 ? std::string() : "check " + std::to_string(code) + " failed";
}

struct BoardCase {
    const char* rom;
    const char* board;
};

void PrintTo(const BoardCase& c, std::ostream* out) {
    *out << c.rom;
}

const BoardCase kCases[] = {
    {"sunsoft3_nes20", "Sunsoft-3 (67): banks, mirroring, the counter's halves and wrap"},
    {"sunsoft3_ines", "Sunsoft-3"},
    {"sunsoft4_nes20", "Sunsoft-4 (68): name tables from character ROM, RAM enable"},
    {"sunsoft4_ines", "Sunsoft-4"},
    {"fme7_nes20", "FME-7 (69): ROM or RAM at $6000, the cycle counter"},
    {"fme7_ines", "FME-7"},
    {"g101_nes20", "G-101 (32): the $8000/$C000 swap, mirroring"},
    {"g101_ines", "G-101"},
    {"major_league_nes20", "G-101 on Major League's board (32.1): one screen, no $9000"},
    {"h3001_nes20", "H3001 (65): the counter stops at zero"},
    {"h3001_ines", "H3001"},
    {"irem77_nes20", "77: 2 KB character ROM, character RAM, four screens"},
    {"irem77_ines", "77"},
};

class SunsoftIremBoards : public testing::TestWithParam<BoardCase> {};

TEST_P(SunsoftIremBoards, PassTheirChecksInTheConsoleModel) {
    CurrentScratchFolder folder;
    EXPECT_EQ(RunBoardCartridge(GetParam().rom, MachineModelKind::Console), "") << GetParam().board;
}

INSTANTIATE_TEST_SUITE_P(Cartridges, SunsoftIremBoards, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BoardCase>& test) {
                             return std::string(test.param.rom);
                         });

// The G-101 only switches banks: the band model runs it from the same set-up; the boards with
// a counter, name tables or sound start in the console model whatever is chosen.
TEST(SunsoftIremBoards, BankBoardRunsInTheBandModelAndTheOthersStartInTheConsoleModel) {
    CurrentScratchFolder folder;
    EXPECT_EQ(RunBoardCartridge("g101_ines", MachineModelKind::Bands), "");
    EXPECT_EQ(RunBoardCartridge("fme7_ines", MachineModelKind::Bands), "");
    EXPECT_EQ(RunBoardCartridge("sunsoft4_nes20", MachineModelKind::Bands), "");
    EXPECT_EQ(RunBoardCartridge("irem77_ines", MachineModelKind::Bands), "");
}

// --- The 5B's channels --------------------------------------------------------------------------

void Poke(Sunsoft5bSound& chip, uint8_t reg, uint8_t value) {
    Sunsoft5bSelect(chip, reg);
    Sunsoft5bWrite(chip, value);
}

Sunsoft5bSound QuietChip() {
    Sunsoft5bSound chip;
    Sunsoft5bReset(chip, 0);
    Poke(chip, 7, 0x3F);  // every tone and noise off
    return chip;
}

// The cycles at which channel A's gate changes within `cycles`, running one cycle at a time.
std::vector<uint64_t> GateChanges(Sunsoft5bSound& chip, uint64_t cycles) {
    std::vector<uint64_t> changes;
    bool open = Sunsoft5bChannelOpen(chip, 0);
    for (uint64_t c = chip.Cycle + 1; c <= cycles; ++c) {
        Sunsoft5bRun(chip, nullptr, c);
        if (Sunsoft5bChannelOpen(chip, 0) != open) {
            open = !open;
            changes.push_back(c);
        }
    }
    return changes;
}

TEST(Sunsoft5b, ToneFlipsEvery16TimesItsPeriod) {
    struct Case {
        int period;
        uint64_t halfWave;  // cycles between flips
    };
    for (const Case c : {Case{1, 16}, Case{0, 16}, Case{127, 16 * 127}, Case{0xFFF, 16 * 0xFFF}}) {
        SCOPED_TRACE(c.period);
        Sunsoft5bSound chip = QuietChip();
        Poke(chip, 0, static_cast<uint8_t>(c.period));
        Poke(chip, 1, static_cast<uint8_t>(c.period >> 8));
        Poke(chip, 7, 0x3E);  // tone A on
        Poke(chip, 8, 0x0F);
        const std::vector<uint64_t> changes = GateChanges(chip, 5 * c.halfWave);
        ASSERT_GE(changes.size(), 4u);
        for (size_t i = 1; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i] - changes[i - 1], c.halfWave);
        }
    }
}

// A period shortened below the count already reached flips on the next tick.
TEST(Sunsoft5b, ShortenedToneFlipsOnTheNextTick) {
    Sunsoft5bSound chip = QuietChip();
    Poke(chip, 0, 100);
    Poke(chip, 7, 0x3E);
    Poke(chip, 8, 0x0F);
    Sunsoft5bRun(chip, nullptr, 16 * 50 + 3);  // 50 ticks counted, 3 cycles into the next
    const bool before = Sunsoft5bChannelOpen(chip, 0);
    Poke(chip, 0, 10);
    const std::vector<uint64_t> changes = GateChanges(chip, 16 * 60);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0], 16u * 51);
    EXPECT_NE(Sunsoft5bChannelOpen(chip, 0), before);
}

// The noise's 17-bit register runs through all 131071 non-zero states, half plus one of them
// with the output bit set, a new bit every 32 cycles times its period.
TEST(Sunsoft5b, NoiseIsAMaximalSeventeenBitSequence) {
    constexpr size_t kLength = (1u << 17) - 1;
    Sunsoft5bSound chip = QuietChip();
    Poke(chip, 6, 1);
    Poke(chip, 7, 0x37);  // noise on A only
    Poke(chip, 8, 0x0F);
    std::vector<uint8_t> bits;
    for (size_t step = 1; step <= 2 * kLength; ++step) {
        Sunsoft5bRun(chip, nullptr, 32 * step);
        bits.push_back(Sunsoft5bChannelOpen(chip, 0) ? 1 : 0);
    }
    size_t ones = 0;
    for (size_t i = 0; i < kLength; ++i) {
        ones += bits[i];
        ASSERT_EQ(bits[i], bits[i + kLength]) << i;
    }
    EXPECT_EQ(ones, (kLength + 1) / 2);
    // Period 5: the bit can change only every 160 cycles.
    Poke(chip, 6, 5);
    const uint64_t start = chip.Cycle;
    for (uint64_t change : GateChanges(chip, start + 160 * 200)) {
        EXPECT_EQ((change - start) % 160, 0u) << change;
    }
}

// Each shape from its write: a ramp of 32 steps down (attack 0) or up, then per the shape:
// silent, held at the top or the bottom, repeated, or turned round.
TEST(Sunsoft5b, EnvelopeShapes) {
    enum After { kSilent, kHoldTop, kHoldBottom, kRepeat, kTurn };
    struct Case {
        uint8_t shape;
        bool up;
        After after;
    };
    const Case cases[] = {
        {0x00, false, kSilent}, {0x03, false, kSilent},  {0x04, true, kSilent},
        {0x07, true, kSilent},  {0x08, false, kRepeat},  {0x09, false, kHoldBottom},
        {0x0A, false, kTurn},   {0x0B, false, kHoldTop}, {0x0C, true, kRepeat},
        {0x0D, true, kHoldTop}, {0x0E, true, kTurn},     {0x0F, true, kHoldBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        std::vector<int> expected;
        bool up = c.up;
        for (int ramp = 0; ramp < 3; ++ramp) {
            for (int s = 0; s < 32; ++s) {
                int level = up ? s : 31 - s;
                if (ramp > 0 && c.after == kSilent) level = 0;
                if (ramp > 0 && c.after == kHoldTop) level = 31;
                if (ramp > 0 && c.after == kHoldBottom) level = 0;
                expected.push_back(level);
            }
            if (c.after == kTurn) up = !up;
        }
        Sunsoft5bSound chip = QuietChip();
        Poke(chip, 0x0B, 3);  // a step every 48 cycles
        Poke(chip, 0x0C, 0);
        Poke(chip, 8, 0x10);  // channel A follows the envelope
        Sunsoft5bRun(chip, nullptr, 1000);
        Poke(chip, 0x0D, c.shape);
        std::vector<int> levels;
        for (size_t step = 0; step < expected.size(); ++step) {
            levels.push_back(Sunsoft5bChannelLevel(chip, 0));
            Sunsoft5bRun(chip, nullptr, chip.Cycle + 48);
        }
        EXPECT_EQ(levels, expected);
    }
}

TEST(Sunsoft5b, VolumesFollowTheLogarithmicTable) {
    // 1.5 dB a 5-bit step, 3 dB a step of the volume register; levels 0 and 1 silent.
    EXPECT_EQ(Sunsoft5bAmplitude(0), 0);
    EXPECT_EQ(Sunsoft5bAmplitude(1), 0);
    for (int level = 3; level <= 31; ++level) {
        EXPECT_NEAR(20 * std::log10(Sunsoft5bAmplitude(level) / Sunsoft5bAmplitude(level - 1)), 1.5,
                    1e-4);
    }
    // The loudest channel: twice the 2A03's pulse at volume 15 (0.1488 mixer units).
    EXPECT_NEAR(Sunsoft5bAmplitude(31), 2 * 95.52 / (8128.0 / 15 + 100), 1e-5);
    Sunsoft5bSound chip = QuietChip();
    const std::pair<int, int> volumes[] = {{0, 0}, {1, 3}, {8, 17}, {15, 31}};
    for (const auto& [volume, level] : volumes) {
        Poke(chip, 8, static_cast<uint8_t>(volume));
        EXPECT_EQ(Sunsoft5bChannelLevel(chip, 0), level);
        // Tone and noise both off: the channel holds its level.
        EXPECT_FLOAT_EQ(Sunsoft5bOutput(chip), Sunsoft5bAmplitude(level));
    }
    // A select with its upper bits set locks the data port out.
    Sunsoft5bSelect(chip, 0x18);
    Sunsoft5bWrite(chip, 0x03);
    EXPECT_EQ(Sunsoft5bChannelLevel(chip, 0), 31);
}

// Running from event to event over a long stretch leaves the chip where running it cycle by
// cycle does, with every generator at work and none of them heard (they do not halt).
TEST(Sunsoft5b, LongRunsMatchCycleByCycleRuns) {
    const auto setUp = [](Sunsoft5bSound& chip, bool heard) {
        Poke(chip, 0, 37), Poke(chip, 2, 200), Poke(chip, 3, 1), Poke(chip, 4, 5);
        Poke(chip, 6, 7), Poke(chip, 0x0B, 2), Poke(chip, 0x0D, 0x0E);
        Poke(chip, 7, 0x28);
        if (heard) Poke(chip, 8, 0x0F), Poke(chip, 9, 0x10), Poke(chip, 10, 0x07);
    };
    for (bool heard : {true, false}) {
        SCOPED_TRACE(heard);
        Sunsoft5bSound stepped = QuietChip(), long_ = QuietChip();
        setUp(stepped, heard);
        setUp(long_, heard);
        for (uint64_t c = 1; c <= 100000; ++c) Sunsoft5bRun(stepped, nullptr, c);
        Sunsoft5bRun(long_, nullptr, 33333);
        Sunsoft5bRun(long_, nullptr, 100000);
        EXPECT_EQ(long_.Phase, stepped.Phase);
        EXPECT_EQ(long_.Noise, stepped.Noise);
        EXPECT_EQ(long_.NoiseCount, stepped.NoiseCount);
        EXPECT_EQ(long_.EnvelopeStep, stepped.EnvelopeStep);
        EXPECT_EQ(long_.EnvelopeRising, stepped.EnvelopeRising);
        EXPECT_EQ(long_.EnvelopeCount, stepped.EnvelopeCount);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(long_.ToneHigh[k], stepped.ToneHigh[k]);
            EXPECT_EQ(long_.ToneCount[k], stepped.ToneCount[k]);
        }
        EXPECT_FLOAT_EQ(Sunsoft5bOutput(long_), Sunsoft5bOutput(stepped));
    }
}

// --- A 5B tone from our cartridge ----------------------------------------------------------------

// The FME-7 cartridge ends its checks with channel A at period 127 (1789773 / (32 * 127) =
// 440.4 Hz) and volume 15: its rising edges from frame 20 to 58 give the frequency within 1%
// (the first and last edge's samples apart, over the edges between).
TEST(Sunsoft5b, ToneOfOurCartridgeHasItsFrequency) {
    CurrentScratchFolder folder;
    const std::vector<double> s = PlayCartridge("boards/fme7_ines.nes", 60);
    const size_t from = 20 * kSamplesPerFrame, to = 58 * kSamplesPerFrame;
    ASSERT_GE(s.size(), to);
    size_t rises = 0;
    size_t first = 0, last = 0;
    // A rising edge: a jump of more than a third of the wave's height (the filters' ringing
    // around zero is far smaller).
    constexpr double kJump = 3000;
    for (size_t i = from + 2; i < to; ++i) {
        if (s[i] - s[i - 1] > kJump && s[i - 1] - s[i - 2] <= kJump) {
            if (rises == 0) first = i;
            last = i;
            ++rises;
        }
    }
    ASSERT_GT(rises, 10u);
    const double frequency = double(rises - 1) * 48000 / double(last - first);
    std::printf("5B tone: %.2f Hz (expected 440.40 Hz)\n", frequency);
    EXPECT_NEAR(frequency, 440.40, 4.40);
}

}  // namespace
