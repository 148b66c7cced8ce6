// The chip synthesiser's counters, sweep, sequencer and frame timing, driven through its
// register writes as the machine drives it.
#include "sound/chip_synth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using chip_sound::Envelope;
using chip_sound::kFrameMachineCycles;
using chip_sound::kMaxFrameSamples;

class ChipSynthTest : public ::testing::Test {
protected:
    void Write(uint16_t address, uint8_t value, uint32_t cycle = 0) {
        synth->Write(address, value, cycle);
    }
    std::vector<int16_t> EndFrame() {
        std::vector<int16_t> samples(kMaxFrameSamples);
        samples.resize(synth->EndFrame(samples.data(), samples.size()));
        return samples;
    }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) EndFrame();
    }
    std::unique_ptr<ChipSynth> synth = std::make_unique<ChipSynth>();
};

TEST_F(ChipSynthTest, LengthLoadsFromTheTableOnlyWhileEnabled) {
    struct Case {
        uint16_t address;
        uint8_t index;
        uint8_t length;
    };
    const Case cases[] = {
        {.address = 0x4003, .index = 0x00, .length = 10},
        {.address = 0x4007, .index = 0x01, .length = 254},
        {.address = 0x400B, .index = 0x10, .length = 12},
        {.address = 0x400F, .index = 0x1F, .length = 30},
        {.address = 0x4003, .index = 0x18, .length = 192},
    };
    const auto length = [&](uint16_t address) {
        switch (address) {
            case 0x4003: return synth->Pulse(0).length;
            case 0x4007: return synth->Pulse(1).length;
            case 0x400B: return synth->Triangle().length;
            default: return synth->Noise().length;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Write(0x4015, 0x00);
        Write(c.address, static_cast<uint8_t>(c.index << 3));
        EXPECT_EQ(length(c.address), 0) << "disabled channel loaded";
        Write(0x4015, 0x0F);
        Write(c.address, static_cast<uint8_t>(c.index << 3));
        EXPECT_EQ(length(c.address), c.length);
    }
}

TEST_F(ChipSynthTest, StatusShowsRunningLengthCountersAndDisablingClearsThem) {
    Write(0x4015, 0x0F);
    Write(0x4003, 0x08);
    Write(0x400F, 0x08);
    EXPECT_EQ(synth->Status(), 0x09);
    Write(0x4007, 0x08);
    Write(0x400B, 0x08);
    EXPECT_EQ(synth->Status(), 0x0F);
    Write(0x4015, 0x0A);  // pulse 1 and the triangle off
    EXPECT_EQ(synth->Status(), 0x0A);
    EXPECT_EQ(synth->Pulse(0).length, 0);
    Write(0x4015, 0x00);
    EXPECT_EQ(synth->Status(), 0x00);
}

TEST(EnvelopeTest, DecaysOnceEveryPeriodPlusOneQuarterFramesAndLoopsWhenAsked) {
    struct Case {
        uint8_t reg;  // --LC VVVV
        int clocks;   // quarter frames after the restart
        uint8_t volume;
    };
    const Case cases[] = {
        {.reg = 0x02, .clocks = 1, .volume = 15},  // the restart sets 15
        {.reg = 0x02, .clocks = 3, .volume = 15},  // divider 2: three clocks per step
        {.reg = 0x02, .clocks = 4, .volume = 14},
        {.reg = 0x02, .clocks = 1 + 15 * 3, .volume = 0},
        {.reg = 0x02, .clocks = 1 + 16 * 3, .volume = 0},   // stays at 0
        {.reg = 0x22, .clocks = 1 + 16 * 3, .volume = 15},  // loops back to 15
        {.reg = 0x00, .clocks = 16, .volume = 0},           // period 0: one step per clock
        {.reg = 0x17, .clocks = 30, .volume = 7},           // constant volume
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reg " << int(c.reg) << " clocks " << c.clocks);
        Envelope envelope;
        envelope.Write(c.reg);
        envelope.start = true;
        for (int i = 0; i < c.clocks; ++i) envelope.Clock();
        EXPECT_EQ(envelope.Volume(), c.volume);
    }
}

TEST_F(ChipSynthTest, SweepTargetNegatesDifferentlyPerPulseAndMutes) {
    struct Case {
        int pulse;
        uint16_t period;
        uint8_t sweep;  // EPPP NSSS
        uint32_t target;
        bool muted;
    };
    const Case cases[] = {
        {.pulse = 0, .period = 0x100, .sweep = 0x81, .target = 0x180, .muted = false},
        {.pulse = 0, .period = 0x100, .sweep = 0x89, .target = 0x07F, .muted = false},
        {.pulse = 1, .period = 0x100, .sweep = 0x89, .target = 0x080, .muted = false},
        {.pulse = 1, .period = 0x600, .sweep = 0x01, .target = 0x900, .muted = true},
        {.pulse = 1, .period = 0x600, .sweep = 0x00, .target = 0xC00, .muted = true},
        {.pulse = 0, .period = 0x007, .sweep = 0x00, .target = 0x00E, .muted = true},
        {.pulse = 0, .period = 0x008, .sweep = 0x08, .target = 0x000, .muted = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pulse " << c.pulse << " sweep " << int(c.sweep));
        const auto base = static_cast<uint16_t>(0x4000 + 4 * c.pulse);
        Write(base + 1, c.sweep);
        Write(base + 2, static_cast<uint8_t>(c.period));
        Write(base + 3, static_cast<uint8_t>(c.period >> 8));
        EXPECT_EQ(synth->Pulse(c.pulse).SweepTarget(), c.target);
        EXPECT_EQ(synth->Pulse(c.pulse).Muted(), c.muted);
    }
}

// The divider starts at 0, so the first half frame already sweeps, then reloads it.
TEST_F(ChipSynthTest, SweepMovesThePeriodEveryDividerPeriodPlusOneHalfFrames) {
    Write(0x4001, 0xA9);  // enabled, divider period 2, negate, shift 1
    Write(0x4002, 0x00);
    Write(0x4003, 0x04);  // period $400
    synth->ClockHalfFrame();
    EXPECT_EQ(synth->Pulse(0).period, 0x1FF);  // $400 - $200 - 1
    synth->ClockHalfFrame();
    synth->ClockHalfFrame();
    EXPECT_EQ(synth->Pulse(0).period, 0x1FF);
    synth->ClockHalfFrame();
    EXPECT_EQ(synth->Pulse(0).period, 0x0FF);  // $1FF - $FF - 1
}

TEST_F(ChipSynthTest, LinearCounterReloadsWhileFlaggedAndCountsDown) {
    Write(0x4008, 0x05);  // control clear, reload value 5
    Write(0x400B, 0x00);  // sets the reload flag
    synth->ClockQuarterFrame();
    EXPECT_EQ(synth->Triangle().linear, 5);
    EXPECT_FALSE(synth->Triangle().linearReload);
    for (int i = 0; i < 7; ++i) synth->ClockQuarterFrame();
    EXPECT_EQ(synth->Triangle().linear, 0);

    Write(0x4008, 0x83);  // control set: the flag stays and every clock reloads
    Write(0x400B, 0x00);
    for (int i = 0; i < 4; ++i) synth->ClockQuarterFrame();
    EXPECT_EQ(synth->Triangle().linear, 3);
    EXPECT_TRUE(synth->Triangle().linearReload);
}

// Over 20 frames (595,610 chip cycles) of the sequencer running on its own: half frames
// counted by a length counter, quarter frames by the triangle's linear counter (reloaded to 127
// by the first, one down by each after).
TEST_F(ChipSynthTest, SequencerClocksAtFourAndFiveStepRates) {
    struct Case {
        uint8_t mode;  // $4017
        int halfFrames;
        int quarterFrames;
    };
    const Case cases[] = {
        {.mode = 0x40, .halfFrames = 39, .quarterFrames = 79},
        {.mode = 0xC0, .halfFrames = 32, .quarterFrames = 64},  // with the write's own clocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        synth->Reset();
        Write(0x4015, 0x0F);
        Write(0x4007, 0x08);  // length 254
        Write(0x4008, 0x7F);
        Write(0x400B, 0x08);
        Write(0x4017, c.mode);
        RunFrames(20);
        EXPECT_NEAR(254 - synth->Pulse(1).length, c.halfFrames, 1);
        EXPECT_NEAR(128 - synth->Triangle().linear, c.quarterFrames, 1);
    }
}

TEST_F(ChipSynthTest, FiveStepWriteClocksQuarterAndHalfFrameAtOnce) {
    Write(0x4015, 0x01);
    Write(0x4000, 0x05);
    Write(0x4003, 0x00);  // length 10, envelope restart pending
    Write(0x4017, 0x00);
    EXPECT_EQ(synth->Pulse(0).length, 10);
    Write(0x4017, 0x80);
    EXPECT_EQ(synth->Pulse(0).length, 9);
    EXPECT_EQ(synth->Pulse(0).envelope.decay, 15);
    EXPECT_FALSE(synth->Pulse(0).envelope.start);
}

TEST_F(ChipSynthTest, FramesCarryTheFractionOfASample) {
    size_t total = 0;
    for (uint64_t frame = 1; frame <= 1000; ++frame) {
        total += EndFrame().size();
        const uint64_t expected = (frame * 480000000 + 300494) / 600988;  // rounded
        ASSERT_EQ(total, expected) << "frame " << frame;
    }
}

TEST_F(ChipSynthTest, WriteTakesEffectAtItsPlaceInTheFrame) {
    Write(0x4015, 0x01);
    Write(0x4000, 0xBF);  // 50 %, constant volume 15
    Write(0x4002, 0xFD);
    Write(0x4003, 0x08, kFrameMachineCycles / 2);
    const std::vector<int16_t> samples = EndFrame();
    const size_t middle = samples.size() / 2;
    for (size_t i = 0; i < middle; ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
    int loud = 0;
    for (size_t i = middle; i < samples.size(); ++i) loud += samples[i] != 0;
    EXPECT_GT(loud, static_cast<int>(samples.size() - middle) * 9 / 10);
}

}  // namespace

// Writes that change nothing still end a run where they fall, anywhere inside a chunk of four:
// the same frames rendered with such writes at odd cycles match the frames without them, for
// noise changing at most once a sample and more often.
TEST(ChipSynthRunsTest, RunsSplitAtOddCyclesGiveTheSameSamples) {
    struct Case {
        const char* name;
        uint8_t noisePeriod;  // $400E
    };
    const Case cases[] = {
        {.name = "noise by stretches", .noisePeriod = 0x06},
        {.name = "noise every sample", .noisePeriod = 0x82},
    };
    // Both pulses, the triangle and the noise sounding.
    const uint8_t setup[][2] = {{0x15, 0x0F}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x08},
                                {0x04, 0x58}, {0x06, 0xA0}, {0x07, 0x09}, {0x08, 0xFF},
                                {0x0A, 0x80}, {0x0B, 0x08}, {0x0C, 0x3A}, {0x0F, 0x08}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipSynth whole, split;
        for (ChipSynth* synth : {&whole, &split}) {
            for (const auto& write : setup) synth->Write(0x4000 + write[0], write[1], 0);
            synth->Write(0x400E, c.noisePeriod, 0);
        }
        for (int frame = 0; frame < 3; ++frame) {
            for (uint32_t cycle = 7 + frame; cycle < kFrameMachineCycles; cycle += 173) {
                split.Write(0x4015, 0x0F, cycle);
                split.Write(0x4002, 0xFD, cycle);
                split.Write(0x400E, c.noisePeriod, cycle);
            }
            int16_t expected[kMaxFrameSamples], samples[kMaxFrameSamples];
            const size_t count = whole.EndFrame(expected, kMaxFrameSamples);
            ASSERT_EQ(split.EndFrame(samples, kMaxFrameSamples), count);
            for (size_t i = 0; i < count; ++i) {
                ASSERT_NEAR(samples[i], expected[i], 1) << "frame " << frame << " sample " << i;
            }
        }
    }
}
