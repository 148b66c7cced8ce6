// The built-in synthesiser rendering into memory with the General MIDI SoundFont: the notes the
// machine sends must come out audible and at the right pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/midi_fluidsynth.h"
#include "platform/midi_shared_service.h"

namespace {

std::vector<double> LeftChannel(const std::vector<float>& stereo, size_t skipFrames) {
    std::vector<double> left;
    for (size_t i = 2 * skipFrames; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

double Rms(const std::vector<double>& samples) {
    double sum = 0;
    for (double s : samples) sum += s * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The frequency, in whole hertz between `low` and `high`, with the most energy.
double DominantFrequency(const std::vector<double>& samples, double rate, int low, int high) {
    double best = 0;
    int bestFrequency = low;
    for (int f = low; f <= high; ++f) {
        const double step = 2 * std::numbers::pi * f / rate;
        double re = 0;
        double im = 0;
        for (size_t n = 0; n < samples.size(); ++n) {
            re += samples[n] * std::cos(step * static_cast<double>(n));
            im += samples[n] * std::sin(step * static_cast<double>(n));
        }
        if (re * re + im * im > best) {
            best = re * re + im * im;
            bestFrequency = f;
        }
    }
    return bestFrequency;
}

TEST(FluidSynth, RendersTheMachinesNoteAudiblyAtItsPitch) {
    const std::filesystem::path soundFont = FindGeneralMidiSoundFont();
    if (soundFont.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    FluidSynthEngine synth;
    ASSERT_TRUE(synth.LoadSoundFont(soundFont));
    const double rate = synth.SampleRate();
    const int half = static_cast<int>(rate / 2);

    const double silence = Rms(LeftChannel(synth.Render(half), 0));
    EXPECT_LT(silence, 1e-6);

    // What a $4002 := $FD write with $4003 = $08 sends: program 73, note 68 (415.3 Hz).
    synth.Send(0x49C0);
    synth.Send(0x00404490);
    const std::vector<double> playing = LeftChannel(synth.Render(half), half / 5);
    const double loud = Rms(playing);
    EXPECT_GT(loud, 0.005);
    EXPECT_GT(loud, 1000 * silence);
    EXPECT_NEAR(DominantFrequency(playing, rate, 100, 2000), 415.3, 6);

    // Velocity 0 is the note's end.
    synth.Send(0x00004490);
    synth.Render(half);
    EXPECT_LT(Rms(LeftChannel(synth.Render(half), 0)), loud / 20);
}

TEST(FluidSynth, DeviceWithoutAnAudioDriverCannotOpen) {
    SharedMidiService midi(std::make_unique<FluidSynthDevice>(std::vector<std::string>{}));
    MidiHandle handle = 5;
    EXPECT_FALSE(midi.Open(handle));
    EXPECT_EQ(handle, 0u);
    midi.ShortMsg(handle, 0x49C0);  // harmless, goes nowhere
}

}  // namespace
