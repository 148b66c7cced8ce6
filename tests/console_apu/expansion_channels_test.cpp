// The cartridge sound chips' channels on their own: VRC6's pulses (period, duty, the held-volume
// mode, the phase restart, $9003's scaling and halt) and sawtooth (its ramp and wrap); MMC5's
// pulses (period, the 240 Hz length counter and envelope, $5015) and PCM level; both chips'
// levels against the 2A03's; and stepping from event to event giving the very output that
// stepping every cycle gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console_apu/mmc5_sound.h"
#include "console_apu/sound_mixer.h"
#include "console_apu/vrc6_sound.h"

namespace {

// The chip's DAC input sampled at every cycle from `from` for `cycles` cycles, run with an
// output (so the channels step from event to event).
template <class Chip, class Run, class Sum>
std::vector<int> Trace(Chip& chip, uint64_t from, uint64_t cycles, Run run, Sum sum) {
    auto output = std::make_unique<SoundOutput>();
    std::vector<int> levels;
    for (uint64_t c = from; c < from + cycles; ++c) {
        run(chip, output.get(), c + 1);  // the cycle's clocks done
        levels.push_back(sum(chip));
    }
    return levels;
}

std::vector<int> Vrc6Trace(Vrc6Sound& chip, uint64_t cycles) {
    return Trace(chip, chip.Cycle, cycles, Vrc6SoundRun, Vrc6SoundSum);
}

// Cycles between rising edges and cycles high in one period, from a trace.
struct Wave {
    int period = 0;
    int high = 0;
};
Wave Measure(const std::vector<int>& levels) {
    std::vector<size_t> rises;
    for (size_t i = 1; i < levels.size(); ++i) {
        if (levels[i] > levels[i - 1] && levels[i - 1] == 0) rises.push_back(i);
    }
    Wave wave;
    if (rises.size() < 2) return wave;
    wave.period = static_cast<int>(rises[1] - rises[0]);
    for (size_t i = rises[0]; i < rises[1]; ++i) wave.high += levels[i] != 0;
    return wave;
}

Vrc6Sound Vrc6Pulse(uint8_t control, uint16_t period, uint8_t frequency = 0) {
    Vrc6Sound chip = Vrc6SoundPowerOn();
    Vrc6SoundWriteFrequency(chip, frequency);
    Vrc6SoundWrite(chip, kVrc6Pulse1, 0, control);
    Vrc6SoundWrite(chip, kVrc6Pulse1, 1, static_cast<uint8_t>(period));
    Vrc6SoundWrite(chip, kVrc6Pulse1, 2, static_cast<uint8_t>(0x80 | period >> 8));
    return chip;
}

TEST(Vrc6Pulse, PeriodDutyAndFrequencyScaling) {
    const struct {
        uint16_t period;
        uint8_t duty, frequency;
        int cyclesPerPeriod, highCycles;
    } cases[] = {
        {0x00F, 7, 0, 16 * 16, 8 * 16},  // 50 %
        {0x00F, 0, 0, 16 * 16, 1 * 16},  // 1/16
        {0x009, 3, 0, 16 * 10, 4 * 10},
        {0xFFF, 7, 2, 16 * 256, 8 * 256},  // 16x: the period's top eight bits
        {0xFFF, 7, 6, 16 * 16, 8 * 16},    // 256x wins over 16x: the top four
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << " duty " << int(c.duty)
                                        << " $9003 " << int(c.frequency));
        Vrc6Sound chip = Vrc6Pulse(static_cast<uint8_t>(c.duty << 4 | 0x0F), c.period, c.frequency);
        const Wave wave = Measure(Vrc6Trace(chip, 3 * 16 * 4096));
        EXPECT_EQ(wave.period, c.cyclesPerPeriod);
        EXPECT_EQ(wave.high, c.highCycles);
    }
}

TEST(Vrc6Pulse, HeldVolumeDisableRestartAndHalt) {
    // The "digitised" mode: the volume whatever the duty step.
    Vrc6Sound held = Vrc6Pulse(0x89, 0x003);
    for (int level : Vrc6Trace(held, 200)) ASSERT_EQ(level, 9);

    // Clearing E silences the pulse and restarts its sequence: after enabling it again the
    // first high step comes (15 - duty) steps later, whatever the phase was.
    Vrc6Sound chip = Vrc6Pulse(0x3F, 0x009);  // 10 cycles a step, high for steps 3 to 0
    Vrc6Trace(chip, 77);
    Vrc6SoundWrite(chip, kVrc6Pulse1, 2, 0x00);
    EXPECT_EQ(Vrc6SoundSum(chip), 0);
    Vrc6SoundWrite(chip, kVrc6Pulse1, 2, 0x80);
    const std::vector<int> restarted = Vrc6Trace(chip, 200);
    EXPECT_EQ(restarted[12 * 10 - 1], 0);  // (the twelfth clock 120 cycles after the enable)
    EXPECT_EQ(restarted[12 * 10], 15);

    // Halt: the level and the phase stand still, then run on from there.
    Vrc6Sound halted = Vrc6Pulse(0x7F, 0x00F);
    Vrc6Trace(halted, 130);  // 8 steps and 2 cycles in: the first high cycle
    const int before = Vrc6SoundSum(halted);
    Vrc6SoundWriteFrequency(halted, 0x01);
    for (int level : Vrc6Trace(halted, 1000)) ASSERT_EQ(level, before);
    Vrc6SoundWriteFrequency(halted, 0x00);
    const std::vector<int> resumed = Vrc6Trace(halted, 16 * 16);
    // The step it stood in had 14 cycles left; seven more high steps follow, then low.
    EXPECT_EQ(resumed[14 + 7 * 16 - 1], 15);
    EXPECT_EQ(resumed[14 + 7 * 16], 0);
}

TEST(Vrc6Saw, RampsSixAdditionsTwoClocksEachThenClears) {
    Vrc6Sound chip = Vrc6SoundPowerOn();
    Vrc6SoundWrite(chip, kVrc6Saw, 0, 42);
    Vrc6SoundWrite(chip, kVrc6Saw, 1, 0x02);  // three cycles a clock
    Vrc6SoundWrite(chip, kVrc6Saw, 2, 0x80);
    const std::vector<int> trace = Vrc6Trace(chip, 2 * 14 * 3 + 1);
    const int ramp[14] = {0, 0, 5, 5, 10, 10, 15, 15, 21, 21, 26, 26, 31, 31};
    for (int clock = 0; clock < 28; ++clock) {
        // The k-th clock is at cycle 3k.
        ASSERT_EQ(trace[static_cast<size_t>(clock * 3 + 1)], ramp[clock % 14]) << clock;
    }
    // A rate above 42 wraps the 8-bit accumulator: 6 * 63 = 378 shows as 122.
    Vrc6Sound wrap = Vrc6SoundPowerOn();
    Vrc6SoundWrite(wrap, kVrc6Saw, 0, 63);
    Vrc6SoundWrite(wrap, kVrc6Saw, 2, 0x80);
    const std::vector<int> wrapped = Vrc6Trace(wrap, 14);
    EXPECT_EQ(wrapped[12], 378 % 256 >> 3);
    // Clearing E clears the accumulator.
    Vrc6SoundWrite(chip, kVrc6Saw, 2, 0x00);
    Vrc6SoundWrite(chip, kVrc6Saw, 2, 0x80);
    EXPECT_EQ(Vrc6SoundSum(chip), 0);
    EXPECT_EQ(chip.Channel[kVrc6Saw].Accumulator, 0);
}

Mmc5Sound Mmc5Pulse(uint8_t control, uint16_t period, uint8_t lengthIndex = 1) {
    Mmc5Sound chip = Mmc5SoundPowerOn();
    Mmc5SoundWrite(chip, 0x5015, 0x01);
    Mmc5SoundWrite(chip, 0x5000, control);
    Mmc5SoundWrite(chip, 0x5002, static_cast<uint8_t>(period));
    Mmc5SoundWrite(chip, 0x5003, static_cast<uint8_t>(lengthIndex << 3 | period >> 8));
    return chip;
}

std::vector<int> Mmc5Trace(Mmc5Sound& chip, uint64_t cycles) {
    return Trace(chip, chip.Cycle, cycles, Mmc5SoundRun,
                 [](const Mmc5Sound& s) { return Mmc5PulseLevel(s.Pulse[0]); });
}

TEST(Mmc5Pulse, PeriodAndDutyLikeThe2A03sWithoutTheLowPeriodMute) {
    const struct {
        uint8_t control;
        uint16_t period;
        int cyclesPerPeriod, highCycles;
    } cases[] = {
        {0xBF, 0x0FD, 16 * 254, 8 * 254},  // 50 %
        {0x3F, 0x010, 16 * 17, 2 * 17},    // 12.5 %
        {0x7F, 0x004, 16 * 5, 4 * 5},      // 25 %; below 8 and still sounding
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period);
        Mmc5Sound chip = Mmc5Pulse(c.control, c.period);
        const Wave wave = Measure(Mmc5Trace(chip, 3 * 16 * 254));
        EXPECT_EQ(wave.period, c.cyclesPerPeriod);
        EXPECT_EQ(wave.high, c.highCycles);
    }
}

TEST(Mmc5Pulse, LengthAndEnvelopeRunAt240HzAndStatusReadsTheLengths) {
    // Length index 0 loads 10: the tenth clock of the chip's timer (every 7457 cycles from
    // power-on) ends it.
    Mmc5Sound chip = Mmc5Pulse(0x9F, 0x0FD, 0);
    Mmc5SoundRun(chip, nullptr, 10 * kMmc5FramePeriod);
    EXPECT_EQ(Mmc5SoundRead(chip, 0x5015, 0x40), 0x01);
    Mmc5SoundRun(chip, nullptr, 10 * kMmc5FramePeriod + 1);
    EXPECT_EQ(Mmc5SoundRead(chip, 0x5015, 0x40), 0x00);
    EXPECT_EQ(Mmc5SoundRead(chip, 0x5014, 0x40), 0x40);  // not a register: the open bus

    // The halt bit holds the length; disabling in $5015 clears it, and a disabled channel's
    // $5003 loads nothing.
    Mmc5Sound held = Mmc5Pulse(0xBF, 0x0FD, 0);
    Mmc5SoundRun(held, nullptr, 40 * kMmc5FramePeriod);
    EXPECT_EQ(Mmc5SoundRead(held, 0x5015, 0), 0x01);
    Mmc5SoundWrite(held, 0x5015, 0x00);
    EXPECT_EQ(Mmc5SoundRead(held, 0x5015, 0), 0x00);
    Mmc5SoundWrite(held, 0x5003, 0x08);
    EXPECT_EQ(Mmc5SoundRead(held, 0x5015, 0), 0x00);

    // The envelope (period 0): 15 at the first clock after $5003, one less at each clock.
    Mmc5Sound decaying = Mmc5Pulse(0x80, 0x0FD);
    for (int clock = 1; clock <= 5; ++clock) {
        Mmc5SoundRun(decaying, nullptr, clock * kMmc5FramePeriod + 1);
        EXPECT_EQ(decaying.Pulse[0].Envelope.Level, 16 - clock);
    }
}

TEST(ExpansionLevels, AgainstThe2A03sAndThePcmLevel) {
    // A VRC6 pulse and an MMC5 pulse at volume 15 move the output as far as a 2A03 pulse at 15,
    // with the opposite polarity; VRC6 adds linearly.
    const float apuPulse = sound_mixer::kPulseTable[15];
    Vrc6Sound vrc6 = Vrc6Pulse(0x8F, 0x100);
    EXPECT_FLOAT_EQ(Vrc6SoundLevel(vrc6), -apuPulse);
    Vrc6SoundWrite(vrc6, kVrc6Pulse2, 0, 0x8F);
    Vrc6SoundWrite(vrc6, kVrc6Pulse2, 2, 0x80);
    EXPECT_FLOAT_EQ(Vrc6SoundLevel(vrc6), -2 * apuPulse);
    Mmc5Sound mmc5 = Mmc5Pulse(0x3F, 0x0FD);
    Mmc5SoundRun(mmc5, nullptr, 2 * 254);  // the step with the duty's high bit
    ASSERT_EQ(Mmc5PulseLevel(mmc5.Pulse[0]), 15);
    EXPECT_FLOAT_EQ(Mmc5SoundLevel(mmc5), -apuPulse);

    // PCM: a level sounds as the sample channel's same level does (up to twice its loudest
    // with the eighth bit); a write of 0 and writes in read mode leave it.
    Mmc5Sound pcm = Mmc5SoundPowerOn();
    Mmc5SoundWrite(pcm, 0x5011, 127);
    EXPECT_NEAR(Mmc5SoundLevel(pcm), -sound_mixer::kOtherTable[127], 1e-6);
    Mmc5SoundWrite(pcm, 0x5011, 0);
    EXPECT_NEAR(Mmc5SoundLevel(pcm), -sound_mixer::kOtherTable[127], 1e-6);
    Mmc5SoundWrite(pcm, 0x5011, 254);
    EXPECT_NEAR(Mmc5SoundLevel(pcm), -2 * sound_mixer::kOtherTable[127], 1e-6);
    Mmc5SoundWrite(pcm, 0x5010, 0x01);
    EXPECT_EQ(Mmc5SoundRead(pcm, 0x5010, 0), 0x01);
    Mmc5SoundWrite(pcm, 0x5011, 10);
    EXPECT_NEAR(Mmc5SoundLevel(pcm), -2 * sound_mixer::kOtherTable[127], 1e-6);
}

// One frame of both chips run in long stretches (the console's sound frames and register
// writes) against the same run cycle by cycle: the output's samples match.
TEST(ExpansionOutput, StretchesGiveTheSameSoundAsSingleCycles) {
    constexpr uint64_t kFrame = 29781;
    struct Write {
        uint64_t cycle;
        int what;  // 0-2 VRC6 channel register 0, 3 VRC6 $9003, 4 MMC5 $5000, 5 MMC5 $5011
        uint8_t value;
    };
    const Write writes[] = {{3000, 0, 0x5A},  {9000, 3, 0x01},  {9500, 3, 0x00}, {12000, 2, 0x20},
                            {15000, 4, 0x3C}, {20000, 5, 0x70}, {25000, 1, 0x84}};
    const auto play = [&](uint64_t step) {
        auto output = std::make_unique<SoundOutput>();
        output->Restart(0);
        Vrc6Sound vrc6 = Vrc6Pulse(0x7F, 0x0A0);
        Vrc6SoundWrite(vrc6, kVrc6Pulse2, 0, 0x2C);
        Vrc6SoundWrite(vrc6, kVrc6Pulse2, 1, 0x37);
        Vrc6SoundWrite(vrc6, kVrc6Pulse2, 2, 0x81);
        Vrc6SoundWrite(vrc6, kVrc6Saw, 0, 0x21);
        Vrc6SoundWrite(vrc6, kVrc6Saw, 1, 0x55);
        Vrc6SoundWrite(vrc6, kVrc6Saw, 2, 0x80);
        Mmc5Sound mmc5 = Mmc5Pulse(0x84, 0x07F, 3);  // envelope period 4, length 2
        Mmc5SoundWrite(mmc5, 0x5015, 0x03);
        Mmc5SoundWrite(mmc5, 0x5004, 0xBA);
        Mmc5SoundWrite(mmc5, 0x5006, 0x20);
        Mmc5SoundWrite(mmc5, 0x5007, 0x01);
        uint64_t cycle = 0;
        for (const Write& w : writes) {
            for (; cycle < w.cycle; cycle = std::min(cycle + step, w.cycle)) {
                Vrc6SoundRun(vrc6, output.get(), cycle);
                Mmc5SoundRun(mmc5, output.get(), cycle);
            }
            Vrc6SoundRun(vrc6, output.get(), w.cycle);
            Mmc5SoundRun(mmc5, output.get(), w.cycle);
            if (w.what < 3) Vrc6SoundWrite(vrc6, w.what, 0, w.value);
            if (w.what == 3) Vrc6SoundWriteFrequency(vrc6, w.value);
            if (w.what == 4) Mmc5SoundWrite(mmc5, 0x5000, w.value);
            if (w.what == 5) Mmc5SoundWrite(mmc5, 0x5011, w.value);
        }
        for (; cycle < kFrame; cycle = std::min(cycle + step, kFrame)) {
            Vrc6SoundRun(vrc6, output.get(), cycle);
            Mmc5SoundRun(mmc5, output.get(), cycle);
        }
        Vrc6SoundRun(vrc6, output.get(), kFrame);
        Mmc5SoundRun(mmc5, output.get(), kFrame);
        output->EndFrame(kFrame);
        return std::vector<int16_t>(output->Samples(), output->Samples() + output->SampleCount());
    };
    const std::vector<int16_t> stretches = play(kFrame);
    const std::vector<int16_t> cycles = play(1);
    ASSERT_GT(stretches.size(), 600u);
    EXPECT_EQ(stretches, cycles);
    int loudest = 0;
    for (int16_t sample : stretches) loudest = std::max(loudest, std::abs(int{sample}));
    EXPECT_GT(loudest, 2000);  // it did sound
}

// With nobody listening the channels skip whole stretches at once: they end where stepping
// every timer expiry would have left them.
TEST(ExpansionOutput, KeepingTimeAloneLandsWhereSteppingDoes) {
    for (uint64_t cycles : {1ull, 2ull, 13ull, 291ull, 4000ull, 7457ull, 40000ull, 123457ull}) {
        SCOPED_TRACE(cycles);
        Vrc6Sound stepped = Vrc6Pulse(0x4C, 0x0A3);
        Vrc6SoundWrite(stepped, kVrc6Saw, 0, 0x27);
        Vrc6SoundWrite(stepped, kVrc6Saw, 1, 0x11);
        Vrc6SoundWrite(stepped, kVrc6Saw, 2, 0x80);
        Vrc6Sound skipped = stepped;
        auto output = std::make_unique<SoundOutput>();
        Vrc6SoundRun(stepped, output.get(), cycles);
        Vrc6SoundRun(skipped, nullptr, cycles);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(skipped.Channel[c].Step, stepped.Channel[c].Step) << c;
            EXPECT_EQ(skipped.Channel[c].Accumulator, stepped.Channel[c].Accumulator) << c;
            EXPECT_EQ(skipped.Channel[c].NextClock, stepped.Channel[c].NextClock) << c;
        }
        Mmc5Sound mmc5Stepped = Mmc5Pulse(0x84, 0x031, 2);
        Mmc5Sound mmc5Skipped = mmc5Stepped;
        Mmc5SoundRun(mmc5Stepped, output.get(), cycles);
        Mmc5SoundRun(mmc5Skipped, nullptr, cycles);
        EXPECT_EQ(mmc5Skipped.Pulse[0].Step, mmc5Stepped.Pulse[0].Step);
        EXPECT_EQ(mmc5Skipped.Pulse[0].NextClock, mmc5Stepped.Pulse[0].NextClock);
        EXPECT_EQ(mmc5Skipped.Pulse[0].Length, mmc5Stepped.Pulse[0].Length);
        EXPECT_EQ(mmc5Skipped.Pulse[0].Envelope, mmc5Stepped.Pulse[0].Envelope);
    }
}

}  // namespace
