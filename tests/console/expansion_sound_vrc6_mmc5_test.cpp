// The cartridge sound chips end to end: a tone from VRC6's pulse, VRC6's sawtooth and MMC5's
// pulse (roms/boards/expansion_tone.s) played in the console model, each at its frequency within
// 1% and about as loud as the 2A03's pulse at the same volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/console/cartridge_sound.h"

namespace {

constexpr double kSampleRate = 48000;

// The tone's frequency from its sharpest rise a period (each tone has one: a pulse's edge, the
// sawtooth's drop, upwards after the chips' reversed polarity): the time between the first and
// the last, over the periods between them.
double Frequency(const std::vector<double>& samples, size_t from, size_t to, double threshold) {
    std::vector<double> rises;
    for (size_t i = from + 2; i < to; ++i) {
        const double step = samples[i] - samples[i - 1];
        if (step > threshold && samples[i - 1] - samples[i - 2] <= threshold) {
            // Where the rise crosses its midpoint, between samples.
            rises.push_back(double(i) - 1 + 0.5);
        }
    }
    if (rises.size() < 2) return 0;
    return double(rises.size() - 1) * kSampleRate / (rises.back() - rises.front());
}

double PeakToPeak(const std::vector<double>& samples, size_t from, size_t to) {
    double low = samples[from], high = samples[from];
    for (size_t i = from; i < to; ++i) {
        low = std::min(low, samples[i]);
        high = std::max(high, samples[i]);
    }
    return high - low;
}

TEST(ExpansionSound, EachChipsToneHasItsFrequency) {
    const struct {
        const char* rom;
        double expected;  // Hz: the processor's clock over the chip's cycles a period
        bool pulse;       // a 50 % pulse at volume 15, as the 2A03's tone is
    } tones[] = {
        {"tone_vrc6_pulse.nes", 1789773.0 / (16 * 254), true},
        {"tone_vrc6_saw.nes", 1789773.0 / (14 * 291), false},
        {"tone_mmc5_pulse.nes", 1789773.0 / (16 * 254), true},
    };
    // The 2A03's pulse at 15 through the same output, for the levels.
    const std::vector<double> apu = PlayCartridge("chip_sound_test.nes", 40);
    const double apuSwing = PeakToPeak(apu, 15 * kSamplesPerFrame, 38 * kSamplesPerFrame);
    for (const auto& tone : tones) {
        SCOPED_TRACE(tone.rom);
        const std::vector<double> samples = PlayCartridge(tone.rom, 40);
        ASSERT_GE(samples.size(), 39 * kSamplesPerFrame);
        const size_t from = 10 * kSamplesPerFrame, to = 39 * kSamplesPerFrame;
        const double measured = Frequency(samples, from, to, 1500);
        std::printf("%s: %.2f Hz measured, %.2f Hz expected (%+.3f %%)\n", tone.rom, measured,
                    tone.expected, 100 * (measured / tone.expected - 1));
        EXPECT_NEAR(measured, tone.expected, tone.expected * 0.01);
        // The pulses swing as far as the 2A03's pulse at the same volume.
        const double swing = PeakToPeak(samples, from, to);
        if (tone.pulse) {
            EXPECT_NEAR(swing, apuSwing, 0.05 * apuSwing);
        }
        EXPECT_GT(swing, 0.5 * apuSwing);
    }
}

}  // namespace
