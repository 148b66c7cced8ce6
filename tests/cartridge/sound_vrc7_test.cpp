// The VRC7's FM synthesizer on its own, sample by sample at the chip's rate: pitch from the
// F-number and block, the envelopes, the custom instrument's registers, the reset bit.
#include "console_apu/vrc7_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace vrc7_sound;

constexpr double kChipRate = 3579545.0 / 72;

void Write(State& s, uint8_t address, uint8_t value) {
    SelectRegister(s, address);
    WriteRegister(s, value);
}

// A plain sine on the custom instrument: modulator at its quietest, attack at once, held;
// `release` is the release rate.
void SetSine(State& s, int release = 15) {
    const uint8_t sine[kCustomRegisters] = {0x21, 0x21, 0x3F, 0x00,
                                            0xF0, 0xF0, 0x0F, static_cast<uint8_t>(release)};
    for (uint8_t r = 0; r < kCustomRegisters; ++r) Write(s, r, sine[r]);
}

// Channel 0 keyed on with instrument/volume byte `instrument` at `fnum` in `block`.
void KeyOn(State& s, int fnum, int block, uint8_t instrument = 0x00) {
    Write(s, 0x10, static_cast<uint8_t>(fnum));
    Write(s, 0x30, instrument);
    Write(s, 0x20, static_cast<uint8_t>(0x10 | block << 1 | fnum >> 8));
}

std::vector<int> Samples(State& s, int count) {
    std::vector<int> out(static_cast<size_t>(count));
    for (int& v : out) v = Step(s);
    return out;
}

int Peak(const std::vector<int>& v) {
    int peak = 0;
    for (int x : v) peak = std::max(peak, std::abs(x));
    return peak;
}

// The period in samples near `expected` (within 20 %), by autocorrelation with a parabola
// through the best lag and its neighbours.
double Period(const std::vector<int>& v, double expected) {
    const int first = static_cast<int>(expected * 0.8), last = static_cast<int>(expected * 1.2);
    std::vector<double> score(static_cast<size_t>(last + 2), 0);
    const size_t span = v.size() - static_cast<size_t>(last) - 2;
    for (int lag = first - 1; lag <= last + 1; ++lag) {
        double sum = 0;
        for (size_t i = 0; i < span; ++i) sum += double(v[i]) * v[i + size_t(lag)];
        score[size_t(lag)] = sum;
    }
    int best = first;
    for (int lag = first; lag <= last; ++lag)
        best = score[size_t(lag)] > score[size_t(best)] ? lag : best;
    const double a = score[size_t(best - 1)], b = score[size_t(best)], c = score[size_t(best + 1)];
    return best + 0.5 * (a - c) / (a - 2 * b + c);
}

// Built-in instruments and the custom sine play the pitch the F-number and block give.
TEST(Vrc7Sound, PitchFollowsFnumberAndBlock) {
    struct Case {
        uint8_t instrument;  // instrument in bits 4-7
        int fnum, block;
    };
    const Case cases[] = {
        {0x00, 290, 2}, {0x30, 290, 2}, {0x70, 345, 1}, {0x80, 400, 3}, {0x30, 145, 3}};
    for (const Case& c : cases) {
        State s;
        SetSine(s);
        KeyOn(s, c.fnum, c.block, c.instrument);
        Samples(s, 2000);  // past the attack
        const std::vector<int> v = Samples(s, 8000);
        const double hz = ToneFrequency(c.fnum, c.block);
        const double measured = kChipRate / Period(v, kChipRate / hz);
        EXPECT_NEAR(measured, hz, hz * 0.005) << "instrument " << (c.instrument >> 4);
    }
    EXPECT_NEAR(ToneFrequency(290, 4), 440.0, 0.1);
}

// An instant attack reaches full level; key-off releases to silence, sooner at a faster
// release rate; a sustained instrument holds while the key is down.
TEST(Vrc7Sound, EnvelopeHoldsWhileKeyedAndReleasesToSilence) {
    for (const int release : {15, 6}) {
        State s;
        SetSine(s, release);
        KeyOn(s, 290, 4);
        EXPECT_GT(Peak(Samples(s, 200)), 2000);  // full scale is 2048
        Samples(s, 20000);
        EXPECT_GT(Peak(Samples(s, 200)), 2000) << "held";
        Write(s, 0x20, 0x09);  // key off
        const std::vector<int> fade = Samples(s, 2 * 49716);
        size_t silentFrom = fade.size();
        while (silentFrom > 0 && fade[silentFrom - 1] == 0) --silentFrom;
        EXPECT_LT(silentFrom, fade.size()) << "release " << release << " never silent";
        if (release == 15) {
            EXPECT_LT(silentFrom, 500u);  // a few milliseconds
        } else {
            EXPECT_GT(silentFrom, 5000u);
        }
        EXPECT_EQ(s.Channels[0].Carrier.Stage, EnvelopeStage::Off);
    }
}

// A percussive instrument (sustained bit clear) fades to silence with the key still down;
// the attack from a slow rate rises over time rather than at once.
TEST(Vrc7Sound, PercussiveDecaysWhileKeyedAndSlowAttackRises) {
    State s;
    SetSine(s);
    Write(s, 0x01, 0x01);  // carrier percussive
    Write(s, 0x07, 0x0C);  // its decay after the sustain level: rate 12
    KeyOn(s, 290, 4);
    EXPECT_GT(Peak(Samples(s, 200)), 1000);
    Samples(s, 49716);
    EXPECT_EQ(Peak(Samples(s, 200)), 0);

    State slow;
    SetSine(slow);
    Write(slow, 0x05, 0x60);  // carrier attack rate 6
    KeyOn(slow, 290, 4);
    const int early = Peak(Samples(slow, 200));
    Samples(slow, 20000);
    const int later = Peak(Samples(slow, 200));
    EXPECT_LT(early, later / 4);
    EXPECT_GT(later, 2000);
}

// The custom instrument's registers: the multiplier doubles the pitch, the half sine silences
// the lower half, feedback and the modulator's level add harmonics; the volume is 3 dB a step.
TEST(Vrc7Sound, CustomInstrumentRegistersShapeTheTone) {
    const double hz = ToneFrequency(290, 2);
    {
        State s;
        SetSine(s);
        Write(s, 0x01, 0x22);  // carrier multiplier 2
        KeyOn(s, 290, 2);
        Samples(s, 2000);
        const double measured = kChipRate / Period(Samples(s, 8000), kChipRate / (2 * hz));
        EXPECT_NEAR(measured, 2 * hz, hz * 0.01);
    }
    {
        State s;
        SetSine(s);
        Write(s, 0x03, 0x10);  // carrier half sine
        KeyOn(s, 290, 2);
        Samples(s, 2000);
        const std::vector<int> v = Samples(s, 4000);
        EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0);
        EXPECT_GT(*std::max_element(v.begin(), v.end()), 2000);
    }
    {
        // A plain sine crosses zero twice a cycle; with the modulator loud it crosses more.
        auto crossings = [&](uint8_t modulatorLevel, uint8_t feedback) {
            State s;
            SetSine(s);
            Write(s, 0x02, modulatorLevel);
            Write(s, 0x03, feedback);
            KeyOn(s, 290, 2);
            Samples(s, 2000);
            const std::vector<int> v = Samples(s, 4520);  // ten cycles
            int n = 0;
            for (size_t i = 1; i < v.size(); ++i) n += (v[i - 1] < 0) != (v[i] < 0);
            return n;
        };
        EXPECT_NEAR(crossings(0x3F, 0), 20, 1);
        EXPECT_GT(crossings(0x00, 0), 30);
    }
    {
        // Feedback reshapes an audible modulator, and through it the carrier.
        auto tone = [&](uint8_t feedback) {
            State s;
            SetSine(s);
            Write(s, 0x02, 0x10);  // modulator 12 dB down
            Write(s, 0x03, feedback);
            KeyOn(s, 290, 2);
            Samples(s, 2000);
            return Samples(s, 452);
        };
        const std::vector<int> plain = tone(0), fed = tone(7);
        int differ = 0;
        for (size_t i = 0; i < plain.size(); ++i) differ += std::abs(plain[i] - fed[i]) > 200;
        EXPECT_GT(differ, 100);
    }
    {
        State loud, quiet;
        SetSine(loud);
        SetSine(quiet);
        KeyOn(loud, 290, 4, 0x00);
        KeyOn(quiet, 290, 4, 0x02);  // 6 dB down
        Samples(loud, 500);
        Samples(quiet, 500);
        EXPECT_NEAR(double(Peak(Samples(quiet, 500))) / Peak(Samples(loud, 500)), 0.5, 0.03);
    }
}

// The board's reset bit silences the chip, clears its registers and ignores writes.
TEST(Vrc7Sound, ResetSilencesAndClears) {
    State s;
    SetSine(s);
    KeyOn(s, 290, 4);
    EXPECT_GT(Peak(Samples(s, 300)), 2000);
    SetSilenced(s, true);
    Write(s, 0x20, 0x19);
    EXPECT_EQ(Peak(Samples(s, 300)), 0);
    SetSilenced(s, false);
    EXPECT_EQ(Peak(Samples(s, 300)), 0);  // nothing keyed: the registers were cleared
    EXPECT_EQ(s.Custom[0], 0);
    EXPECT_EQ(s.Control[0], 0);
}

// Run with an output adds a step only where the level changes, at sample times 36 cycles
// apart; without one, time passes the same way.
TEST(Vrc7Sound, RunKeepsTimeWithAndWithoutOutput) {
    State heard, unheard;
    for (State* s : {&heard, &unheard}) {
        SetSine(*s);
        KeyOn(*s, 290, 4);
    }
    SoundOutput output;
    RunTo(heard, &output, 29781);
    RunTo(unheard, nullptr, 29781);
    EXPECT_EQ(heard.NextSampleCycle, 29781 - 29781 % kCyclesPerSample + kCyclesPerSample);
    EXPECT_EQ(unheard.NextSampleCycle, heard.NextSampleCycle);
    EXPECT_EQ(unheard.Channels[0].Carrier.Phase, heard.Channels[0].Carrier.Phase);
    EXPECT_NE(heard.Level, 0);
}

}  // namespace
