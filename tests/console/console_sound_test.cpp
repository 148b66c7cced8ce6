// The console model's own sound end to end: our cartridges played through the machine's chip
// sound unit, as the window and --wav hear it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/console/cartridge_sound.h"

namespace {

double Rms(const std::vector<double>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
    return std::sqrt(sum / double(to - from));
}

// The cartridge plays a triangle tone and writes its inverse to the sample channel's level,
// cycle-timed; the two share a DAC, so the console is silent. With A held it plays the tone
// alone. README, Sound: the residual.
TEST(ConsoleSound, ToneAndItsInverseThroughTheSampleDacCancel) {
    const std::vector<double> cancelled = PlayCartridge("sound_cancel_test.nes", 60);
    const std::vector<double> tone = PlayCartridge("sound_cancel_test.nes", 60, 0x10);  // A
    ASSERT_GE(cancelled.size(), 59 * kSamplesPerFrame);
    ASSERT_GE(tone.size(), 59 * kSamplesPerFrame);
    // From frame 10 on: the cartridge has started its loop, the filters settled.
    const size_t from = 10 * kSamplesPerFrame, to = 59 * kSamplesPerFrame;
    const double toneRms = Rms(tone, from, to);
    const double residualRms = Rms(cancelled, from, to);
    std::printf("tone RMS %.1f, residual RMS %.3f (%.1f dB)\n", toneRms, residualRms,
                20 * std::log10(std::max(residualRms, 1e-9) / toneRms));
    EXPECT_GT(toneRms, 1000);
    EXPECT_LT(residualRms, toneRms * 0.01);
}

// chip_sound_test's first tone, pulse 1 at period $0FD (440.4 Hz), from frame 10 to 40: its
// rising edges give the frequency within 1%.
TEST(ConsoleSound, PulseToneOfOurSoundCartridgeHasItsFrequency) {
    const std::vector<double> samples = PlayCartridge("chip_sound_test.nes", 40);
    const size_t from = 15 * kSamplesPerFrame, to = 38 * kSamplesPerFrame;
    size_t rises = 0;
    for (size_t i = from + 2; i < to; ++i) {
        rises += samples[i] - samples[i - 1] > 1500 && samples[i - 1] - samples[i - 2] <= 1500;
    }
    const double seconds = double(to - from) / 48000;
    EXPECT_NEAR(double(rises) / seconds, 440.4, 4.4 + 1 / seconds);
}

// Our Namco 163 cartridge (roms/boards/namco163_test.s) plays channel 7 alone: a 16-sample
// square wave at frequency $0F1B, one turn every 15 cycles, 1789773 * $0F1B / (15 * 65536 * 16)
// = 440.0 Hz. Its rising edges give the frequency within 1%.
TEST(ConsoleSound, Namco163ToneOfOurCartridgeHasItsFrequency) {
    const std::vector<double> samples = PlayCartridge("namco163_nes20.nes", 40);
    const size_t from = 15 * kSamplesPerFrame, to = 38 * kSamplesPerFrame;
    size_t rises = 0;
    for (size_t i = from + 2; i < to; ++i) {
        rises += samples[i] - samples[i - 1] > 4000 && samples[i - 1] - samples[i - 2] <= 4000;
    }
    const double seconds = double(to - from) / 48000;
    const double expected = 1789773.0 * 0x0F1B / (15 * 65536 * 16);
    std::printf("Namco 163 tone: %.1f Hz measured, %.1f Hz expected\n", double(rises) / seconds,
                expected);
    EXPECT_NEAR(double(rises) / seconds, expected, expected * 0.01 + 1 / seconds);
}

}  // namespace
