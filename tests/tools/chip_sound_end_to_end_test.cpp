// The chip synthesis end to end: our sound cartridge and the demo run through the real
// zorbel-headless with --wav, and the WAV files read back: pitch, level, envelope, sweep,
// silence, length and repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/robustness/headless_process.h"

namespace {

const fs::path kRoms = ZORBEL_ROM_DIR;
constexpr double kSampleRate = 48000;
constexpr double kFramesPerSecond = 60.0988;
constexpr int kTestFrames = 240;

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The samples of a 16-bit mono 48 kHz WAV file, after checking its header.
std::vector<int16_t> ReadWav(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return {};
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Le16(bytes, 20), 1);  // PCM
    EXPECT_EQ(Le16(bytes, 22), 1);  // mono
    EXPECT_EQ(Le32(bytes, 24), 48000u);
    EXPECT_EQ(Le16(bytes, 34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    const uint32_t dataSize = Le32(bytes, 40);
    EXPECT_EQ(dataSize, bytes.size() - 44);
    std::vector<int16_t> samples(dataSize / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// Samples of frames [first, last) as the file places them.
struct Window {
    std::vector<int16_t> samples;
    double Rms() const {
        double sum = 0;
        for (int16_t s : samples) sum += static_cast<double>(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    }
    int Peak() const {
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }
    // From the first to the last rising zero crossing, placed between samples by
    // interpolation: whole periods over the time they take.
    double Frequency() const {
        double first = -1, last = -1;
        int crossings = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i - 1] < 0 && samples[i] >= 0) {
                const double at =
                    static_cast<double>(i - 1) +
                    -samples[i - 1] / static_cast<double>(samples[i] - samples[i - 1]);
                if (first < 0) first = at;
                last = at;
                ++crossings;
            }
        }
        return crossings < 2 ? 0 : (crossings - 1) * kSampleRate / (last - first);
    }
    // Rising zero crossings per second (for noise).
    double CrossingRate() const {
        int crossings = 0;
        for (size_t i = 1; i < samples.size(); ++i)
            crossings += samples[i - 1] < 0 && samples[i] >= 0;
        return crossings * kSampleRate / static_cast<double>(samples.size());
    }
};

Window Frames(const std::vector<int16_t>& samples, int first, int last) {
    const auto at = [&](int frame) {
        return std::min(samples.size(),
                        static_cast<size_t>(std::llround(frame * kSampleRate / kFramesPerSecond)));
    };
    return {{samples.begin() + static_cast<ptrdiff_t>(at(first)),
             samples.begin() + static_cast<ptrdiff_t>(at(last))}};
}

class ChipSoundEndToEnd : public ::testing::Test {
protected:
    // Runs zorbel-headless with `args` in the scratch folder; the WAV lands there as `wav`.
    std::vector<int16_t> Render(const std::string& args, const std::string& wav = "out.wav") {
        const ProcessResult result =
            RunIn(scratch.path(), outputs.path(), "--wav " + wav + " " + args);
        EXPECT_EQ(result.status, 0) << result.err;
        return ReadWav(scratch.path() / wav);
    }
    std::string TestRom() const { return Quote((kRoms / "chip_sound_test.nes").string()); }
    ScratchFolder scratch;
    ScratchFolder outputs;
};

// The cartridge's windows (its header comment): events at NMI frame F sound in the file from
// about frame F + 2; each window is measured well inside.
TEST_F(ChipSoundEndToEnd, TestCartridgePlaysItsTonesInTheirWindows) {
    const std::vector<int16_t> samples =
        Render("--frames " + std::to_string(kTestFrames) + " " + TestRom());
    const double expectedLength = std::round(kTestFrames * kSampleRate / kFramesPerSecond);
    EXPECT_EQ(static_cast<double>(samples.size()), expectedLength);

    struct Tone {
        const char* name;
        int first, last;
        double frequency;  // 0: not a pitch
        double minRms, maxRms;
    };
    const Tone tones[] = {
        {.name = "pulse",
         .first = 14,
         .last = 38,
         .frequency = 1789773.0 / (16 * 254),
         .minRms = 1500,
         .maxRms = 3000},
        {.name = "triangle",
         .first = 54,
         .last = 78,
         .frequency = 1789773.0 / (32 * 254),
         .minRms = 800,
         .maxRms = 1800},
        {.name = "noise", .first = 94, .last = 118, .frequency = 0, .minRms = 1200, .maxRms = 3000},
    };
    for (const Tone& tone : tones) {
        SCOPED_TRACE(tone.name);
        const Window window = Frames(samples, tone.first, tone.last);
        if (tone.frequency > 0) {
            EXPECT_NEAR(window.Frequency(), tone.frequency, tone.frequency / 100);
        }
        EXPECT_GT(window.Rms(), tone.minRms);
        EXPECT_LT(window.Rms(), tone.maxRms);
    }
    EXPECT_GT(Frames(samples, 94, 118).CrossingRate(), 3000);  // noise, not a tone

    // Silence between the windows.
    for (int gap : {4, 46, 86, 126, 176}) {
        EXPECT_EQ(Frames(samples, gap, gap + 4).Peak(), 0) << "frames from " << gap;
    }

    // The envelope decays: loud at its start, quieter, then silent before its window ends.
    const double envelopeStart = Frames(samples, 133, 138).Rms();
    EXPECT_NEAR(Frames(samples, 133, 138).Frequency(), 440.4, 4.4);
    EXPECT_GT(envelopeStart, 3 * Frames(samples, 155, 160).Rms());
    EXPECT_GT(Frames(samples, 155, 160).Rms(), 0);
    EXPECT_EQ(Frames(samples, 166, 170).Peak(), 0);

    // The sweep raises the pitch: from below 150 Hz to above 200 Hz.
    EXPECT_LT(Frames(samples, 183, 190).Frequency(), 150);
    EXPECT_GT(Frames(samples, 202, 210).Frequency(), 200);

    // $4015 = 0 at frame 210: silence to the end.
    EXPECT_EQ(Frames(samples, 216, kTestFrames).Peak(), 0);
}

TEST_F(ChipSoundEndToEnd, SameRunGivesTheSameFileAlsoBesideTheMidiOutputs) {
    const std::string args = "--frames 120 " + TestRom();
    Render(args, "first.wav");
    const ProcessResult withMidi =
        RunIn(scratch.path(), outputs.path(), "--wav second.wav --midi out.mid --midi-log " + args);
    ASSERT_EQ(withMidi.status, 0) << withMidi.err;
    EXPECT_NE(withMidi.out.find("midi "), std::string::npos);
    EXPECT_TRUE(fs::exists(scratch.path() / "out.mid"));
    const std::vector<uint8_t> first = ReadBytes(scratch.path() / "first.wav");
    EXPECT_GT(first.size(), 44u);
    EXPECT_EQ(first, ReadBytes(scratch.path() / "second.wav"));
}

TEST_F(ChipSoundEndToEnd, UnwritableWavIsAFileErrorNamingTheFile) {
    const ProcessResult result =
        RunIn(scratch.path(), outputs.path(), "--frames 2 --wav missing/out.wav " + TestRom());
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("missing/out.wav"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));
}

// Eight seconds of the demo's tune, from its title into the game (Start pressed at frame 60).
TEST_F(ChipSoundEndToEnd, DemoTuneRendersWithoutClipping) {
    const std::vector<int16_t> samples =
        Render("--frames 480 --input 60:Start,62: " + Quote((kRoms / "demo.nes").string()));
    const Window all = Frames(samples, 0, 480);
    EXPECT_GT(all.Rms(), 500) << "the tune should be heard";
    EXPECT_LT(all.Peak(), 32767);
}

}  // namespace
