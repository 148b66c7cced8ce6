// The tone channels: two pulses (duty sequencer, envelope, sweep), the triangle (32 steps,
// linear counter) and the noise channel (15-bit shift register in both modes), and the mixer's
// output made from them and the sample channel's level.
//
// The channels run from timer clock to timer clock, not cycle by cycle. A channel whose output
// cannot change until the next register write or sequencer clock (silenced by its length
// counter, its volume or the sweep, or a triangle whose counters stopped it) has its timer and
// sequencer moved over the whole stretch at once; so does every channel while the output is off.
#include <algorithm>
#include <array>

#include "console_apu/envelope.h"
#include "console_apu/sound_mixer.h"
#include "console_apu/sound_unit.h"

using namespace sound_bits;

namespace {

// Feedback taps: bit 1 in the long mode, bit 6 in the short one.
constexpr int kLongTap = 1;
constexpr int kShortTap = 6;
constexpr int kShiftBits = 15;

constexpr uint16_t ShiftNoise(uint16_t shift, int tap) {
    const unsigned feedback = (shift ^ (shift >> tap)) & 1u;
    return static_cast<uint16_t>((shift >> 1) | (feedback << (kShiftBits - 1)));
}

// The shift register moves linearly (over bits), so 2^k shifts are a fixed map of each bit:
// kNoiseJumps[mode][k][bit] is the register after 2^k shifts from that bit alone. Skipping n
// shifts is then one map per set bit of n.
struct NoiseJumps {
    uint16_t map[2][32][kShiftBits];
};
constexpr uint16_t ApplyMap(const uint16_t (&map)[kShiftBits], uint16_t shift) {
    uint16_t out = 0;
    for (int bit = 0; bit < kShiftBits; ++bit) {
        if (shift >> bit & 1) out ^= map[bit];
    }
    return out;
}
constexpr NoiseJumps kNoiseJumps = [] {
    NoiseJumps jumps{};
    for (int mode = 0; mode < 2; ++mode) {
        const int tap = mode ? kShortTap : kLongTap;
        for (int bit = 0; bit < kShiftBits; ++bit) {
            jumps.map[mode][0][bit] = ShiftNoise(static_cast<uint16_t>(1u << bit), tap);
        }
        for (int k = 1; k < 32; ++k) {
            for (int bit = 0; bit < kShiftBits; ++bit) {
                jumps.map[mode][k][bit] =
                    ApplyMap(jumps.map[mode][k - 1], jumps.map[mode][k - 1][bit]);
            }
        }
    }
    return jumps;
}();

uint16_t SkipNoise(uint16_t shift, int mode, uint64_t shifts) {
    for (int k = 0; shifts != 0 && k < 32; ++k, shifts >>= 1) {
        if (shifts & 1) shift = ApplyMap(kNoiseJumps.map[mode][k], shift);
    }
    return shift;
}

// Clocks of a timer due at `next` every `period` cycles, up to and including `cycle`.
uint64_t ClocksUpTo(uint64_t next, uint64_t period, uint64_t cycle) {
    return next > cycle ? 0 : (cycle - next) / period + 1;
}

}  // namespace

void SoundUnit::PowerOnTones() {
    State.Tones = ToneState{};
    State.Tones.NoiseShift = 1;
    State.Tones.Pulse[0].NextClock = State.Tones.Pulse[1].NextClock = 1;
    State.Tones.TriangleClock = State.Tones.NoiseClock = 1;
}

// ---- Registers and sequencer clocks --------------------------------------------------------

void SoundUnit::WriteTone(int index, uint8_t value) {
    ToneState& tones = State.Tones;
    if (index < 2 * kPulseRegisters) {
        PulseState& pulse = tones.Pulse[index / kPulseRegisters];
        switch (index % kPulseRegisters) {
            case 1: pulse.SweepReload = true; break;
            case 2: pulse.Period = static_cast<uint16_t>((pulse.Period & 0x700) | value); break;
            case 3:
                pulse.Period =
                    static_cast<uint16_t>((pulse.Period & 0xFF) | (value & kPeriodHighMask) << 8);
                pulse.Step = 0;  // the sequencer restarts; the timer runs on
                pulse.Envelope.Start = true;
                break;
            default: break;
        }
    } else if (index == kTriangleHigh) {
        tones.LinearReload = true;
    } else if (index == kNoiseVolume + 3) {
        tones.NoiseEnvelope.Start = true;
    }
}

void SoundUnit::ClockTones(uint8_t clocks) {
    ToneState& tones = State.Tones;
    if (clocks & kQuarterFrame) {
        ClockEnvelope(tones.Pulse[0].Envelope, State.Registers[0]);
        ClockEnvelope(tones.Pulse[1].Envelope, State.Registers[kPulseRegisters]);
        ClockEnvelope(tones.NoiseEnvelope, State.Registers[kNoiseVolume]);
        const uint8_t linear = State.Registers[kTriangleLinear];
        if (tones.LinearReload) {
            tones.Linear = linear & kLinearLoadMask;
        } else if (tones.Linear != 0) {
            --tones.Linear;
        }
        if (!(linear & kTriangleHaltBit)) tones.LinearReload = false;
    }
    if (clocks & kHalfFrame) {
        for (int p = 0; p < 2; ++p) {
            PulseState& pulse = tones.Pulse[p];
            const uint8_t sweep = State.Registers[p * kPulseRegisters + 1];
            const uint8_t shift = sweep & kSweepShiftMask;
            if (pulse.SweepDivider == 0 && (sweep & kSweepEnable) && shift != 0 && !PulseMuted(p)) {
                // Muting rules say the target fits: it becomes the period.
                const auto delta = static_cast<uint16_t>(pulse.Period >> shift);
                if (sweep & kSweepNegate) {
                    // Pulse 1 negates in one's complement: one further down.
                    const uint16_t down = static_cast<uint16_t>(delta + (p == 0 ? 1 : 0));
                    pulse.Period =
                        pulse.Period > down ? static_cast<uint16_t>(pulse.Period - down) : 0;
                } else {
                    pulse.Period = static_cast<uint16_t>(pulse.Period + delta);
                }
            }
            if (pulse.SweepDivider == 0 || pulse.SweepReload) {
                pulse.SweepDivider = (sweep >> kSweepPeriodShift) & 7;
                pulse.SweepReload = false;
            } else {
                --pulse.SweepDivider;
            }
        }
    }
}

// ---- Levels --------------------------------------------------------------------------------

// A period below 8, or a sweep target above $7FF (even with the sweep disabled), silences the
// pulse; a negated target cannot overflow.
bool SoundUnit::PulseMuted(int pulse) const {
    const uint16_t period = State.Tones.Pulse[pulse].Period;
    if (period < kPulseLowestPeriod) return true;
    const uint8_t sweep = State.Registers[pulse * kPulseRegisters + 1];
    if (sweep & kSweepNegate) return false;
    return period + (period >> (sweep & kSweepShiftMask)) > kPulseHighestTarget;
}

bool SoundUnit::TriangleSteps() const {
    const uint16_t period = static_cast<uint16_t>(
        State.Registers[kTriangleLow] | (State.Registers[kTriangleHigh] & kPeriodHighMask) << 8);
    return State.Tones.Linear != 0 && State.Length[kTriangle] != 0 &&
           period >= kTriangleLowestPeriod;
}

uint8_t SoundUnit::PulseLevel(int pulse) const {
    const uint8_t reg = State.Registers[pulse * kPulseRegisters];
    const PulseState& state = State.Tones.Pulse[pulse];
    if (State.Length[pulse] == 0 || PulseMuted(pulse)) return 0;
    if (!(kDutySteps[reg >> kDutyShift] >> (state.Step & 7) & 1)) return 0;
    return EnvelopeVolume(reg, state.Envelope);
}

uint8_t SoundUnit::TriangleLevel() const {
    return kTriangleSteps[State.Tones.TriangleStep & 31];
}

uint8_t SoundUnit::NoiseLevel() const {
    if (State.Length[kNoise] == 0 || (State.Tones.NoiseShift & 1)) return 0;
    return EnvelopeVolume(State.Registers[kNoiseVolume], State.Tones.NoiseEnvelope);
}

float SoundUnit::MixerLevel() const {
    return sound_mixer::Mix(PulseLevel(0), PulseLevel(1), TriangleLevel(), NoiseLevel(),
                            mixedSampleLevel_ & kSampleLevelMask);
}

void SoundUnit::EnableOutput(bool on) {
    if (on == outputOn_) return;
    outputOn_ = on;
    if (!on) return;
    // From the level the channels hold now, without a step to it.
    output_.Restart(State.Cycle);
    outputLevel_ = MixerLevel();
}

void SoundUnit::UpdateOutput(uint64_t cycle) {
    if (!outputOn_) return;
    const float level = MixerLevel();
    if (level == outputLevel_) return;
    output_.AddStep(cycle, level - outputLevel_);
    outputLevel_ = level;
}

// ---- Running -------------------------------------------------------------------------------

// Moves the timers of the channels named over every clock up to and including `cycle`,
// without output.
void SoundUnit::SkipTonesTo(uint64_t cycle, bool pulse1, bool pulse2, bool triangle, bool noise) {
    ToneState& tones = State.Tones;
    for (int p = 0; p < 2; ++p) {
        if (!(p == 0 ? pulse1 : pulse2)) continue;
        PulseState& pulse = tones.Pulse[p];
        const uint64_t period = 2 * (pulse.Period + uint64_t{1});  // the timer counts APU cycles
        const uint64_t clocks = ClocksUpTo(pulse.NextClock, period, cycle);
        pulse.NextClock += clocks * period;
        pulse.Step = static_cast<uint8_t>((pulse.Step + clocks) & 7);
    }
    if (triangle) {
        const uint64_t period = (State.Registers[kTriangleLow] |
                                 (State.Registers[kTriangleHigh] & kPeriodHighMask) << 8) +
                                uint64_t{1};
        const uint64_t clocks = ClocksUpTo(tones.TriangleClock, period, cycle);
        tones.TriangleClock += clocks * period;
        if (TriangleSteps())
            tones.TriangleStep = static_cast<uint8_t>((tones.TriangleStep + clocks) & 31);
    }
    if (noise) {
        const uint8_t reg = State.Registers[kNoisePeriod];
        const uint64_t period = Timing.NoisePeriods[reg & kNoisePeriodMask];
        const uint64_t clocks = ClocksUpTo(tones.NoiseClock, period, cycle);
        tones.NoiseClock += clocks * period;
        tones.NoiseShift = SkipNoise(tones.NoiseShift, (reg & kNoiseShortMode) ? 1 : 0, clocks);
    }
}

void SoundUnit::RunTonesTo(uint64_t cycle) {
    ToneState& tones = State.Tones;
    if (!outputOn_) return SkipTonesTo(cycle, true, true, true, true);
    // Timers left behind while the output was off (or by a damaged state) catch up at once.
    const uint64_t earliest = std::min(std::min(tones.Pulse[0].NextClock, tones.Pulse[1].NextClock),
                                       std::min(tones.TriangleClock, tones.NoiseClock));
    if (earliest <= State.Cycle) SkipTonesTo(State.Cycle, true, true, true, true);
    // Which channels' output can change in this stretch; the rest skip it at once.
    const bool live1 = State.Length[0] != 0 && !PulseMuted(0) &&
                       EnvelopeVolume(State.Registers[0], tones.Pulse[0].Envelope) != 0;
    const bool live2 =
        State.Length[1] != 0 && !PulseMuted(1) &&
        EnvelopeVolume(State.Registers[kPulseRegisters], tones.Pulse[1].Envelope) != 0;
    const bool liveTriangle = TriangleSteps();
    const bool liveNoise = State.Length[kNoise] != 0 &&
                           EnvelopeVolume(State.Registers[kNoiseVolume], tones.NoiseEnvelope) != 0;
    SkipTonesTo(cycle, !live1, !live2, !liveTriangle, !liveNoise);

    const uint64_t period1 = 2 * (tones.Pulse[0].Period + uint64_t{1});
    const uint64_t period2 = 2 * (tones.Pulse[1].Period + uint64_t{1});
    const uint64_t periodTriangle =
        (State.Registers[kTriangleLow] | (State.Registers[kTriangleHigh] & kPeriodHighMask) << 8) +
        uint64_t{1};
    const uint8_t noiseReg = State.Registers[kNoisePeriod];
    const uint64_t periodNoise = Timing.NoisePeriods[noiseReg & kNoisePeriodMask];
    const int tap = (noiseReg & kNoiseShortMode) ? kShortTap : kLongTap;
    // A channel that cannot change waits past the stretch.
    const uint64_t never = kNoCycle;
    uint64_t next1 = live1 ? tones.Pulse[0].NextClock : never;
    uint64_t next2 = live2 ? tones.Pulse[1].NextClock : never;
    uint64_t nextTriangle = liveTriangle ? tones.TriangleClock : never;
    uint64_t nextNoise = liveNoise ? tones.NoiseClock : never;
    for (;;) {
        const uint64_t nextLevel =
            levelChangeRead_ < levelChangeCount_ ? levelChanges_[levelChangeRead_].cycle : never;
        const uint64_t next = std::min(
            std::min(std::min(next1, next2), std::min(nextTriangle, nextNoise)), nextLevel);
        if (next > cycle) break;
        if (next1 == next) {
            tones.Pulse[0].Step = static_cast<uint8_t>((tones.Pulse[0].Step + 1) & 7);
            next1 += period1;
        }
        if (next2 == next) {
            tones.Pulse[1].Step = static_cast<uint8_t>((tones.Pulse[1].Step + 1) & 7);
            next2 += period2;
        }
        if (nextTriangle == next) {
            tones.TriangleStep = static_cast<uint8_t>((tones.TriangleStep + 1) & 31);
            nextTriangle += periodTriangle;
        }
        if (nextNoise == next) {
            tones.NoiseShift = ShiftNoise(tones.NoiseShift, tap);
            nextNoise += periodNoise;
        }
        if (nextLevel == next) mixedSampleLevel_ = levelChanges_[levelChangeRead_++].level;
        UpdateOutput(next);
    }
    if (live1) tones.Pulse[0].NextClock = next1;
    if (live2) tones.Pulse[1].NextClock = next2;
    if (liveTriangle) tones.TriangleClock = nextTriangle;
    if (liveNoise) tones.NoiseClock = nextNoise;
}
