#include "console_apu/vrc6_sound.h"

#include <algorithm>

#include "console_apu/sound_mixer.h"

namespace {

constexpr uint8_t kEnable = 0x80;      // +2
constexpr uint8_t kPeriodHigh = 0x0F;  // +2
constexpr uint8_t kHeldVolume = 0x80;  // pulse +0: the "digitised" mode
constexpr uint8_t kDutyShift = 4;
constexpr uint8_t kDutyMask = 0x07;
constexpr uint8_t kVolumeMask = 0x0F;
constexpr uint8_t kRateMask = 0x3F;  // sawtooth +0
constexpr uint8_t kHalt = 0x01;      // $9003
constexpr uint8_t kTimes16 = 0x02;
constexpr uint8_t kTimes256 = 0x04;
constexpr uint8_t kPulseFirstStep = 15;  // the pulse's step counter runs 15 down to 0
constexpr uint8_t kPulseSteps = 16;
constexpr uint8_t kSawSteps = 14;  // six additions shown two clocks each, then a clear
constexpr int kSawShift = 3;       // the DAC hears the accumulator's top five bits
// One step of the linear DAC: a pulse at 15 is as loud as the 2A03's pulse at 15.
const float kUnit = sound_mixer::kPulseTable[15] / 15.0f;

bool IsSaw(int channel) {
    return channel == kVrc6Saw;
}

// Cycles between the timer's expiries: the period, shortened by $9003's scaling.
uint64_t TimerPeriod(const Vrc6Sound& s, const Vrc6Channel& ch) {
    const int shift = (s.Frequency & kTimes256) ? 8 : (s.Frequency & kTimes16) ? 4 : 0;
    return uint64_t{static_cast<uint16_t>(ch.Period >> shift)} + 1;
}

bool Runs(const Vrc6Sound& s, const Vrc6Channel& ch) {
    return ch.Enabled && !(s.Frequency & kHalt);
}

int ChannelLevel(const Vrc6Channel& ch, int channel) {
    if (!ch.Enabled) return 0;
    if (IsSaw(channel)) return ch.Accumulator >> kSawShift;
    const int volume = ch.Control & kVolumeMask;
    if (ch.Control & kHeldVolume) return volume;
    return ch.Step <= ((ch.Control >> kDutyShift) & kDutyMask) ? volume : 0;
}

// Whether the channel's level can change by its timer alone.
bool Live(const Vrc6Channel& ch, int channel) {
    if (IsSaw(channel)) return (ch.Control & kRateMask) != 0 || ch.Accumulator != 0;
    return (ch.Control & kVolumeMask) != 0 && !(ch.Control & kHeldVolume);
}

void Clock(Vrc6Channel& ch, int channel) {
    if (!IsSaw(channel)) {
        ch.Step = static_cast<uint8_t>((ch.Step + kPulseSteps - 1) % kPulseSteps);
        return;
    }
    if (++ch.Step == kSawSteps) {
        ch.Step = 0;
        ch.Accumulator = 0;
    } else if ((ch.Step & 1) == 0) {
        ch.Accumulator = static_cast<uint8_t>(ch.Accumulator + (ch.Control & kRateMask));
    }
}

// `clocks` clocks at once.
void Skip(Vrc6Channel& ch, int channel, uint64_t clocks) {
    if (!IsSaw(channel)) {
        ch.Step =
            static_cast<uint8_t>((ch.Step + kPulseSteps - clocks % kPulseSteps) % kPulseSteps);
        return;
    }
    const uint64_t end = ch.Step + clocks;
    const auto rate = static_cast<unsigned>(ch.Control & kRateMask);
    if (end >= kSawSteps) {
        // Cleared at the last wrap; then an addition every second step since.
        ch.Step = static_cast<uint8_t>(end % kSawSteps);
        ch.Accumulator = static_cast<uint8_t>(rate * (ch.Step / 2u));
    } else {
        const auto additions = static_cast<unsigned>(end / 2 - ch.Step / 2u);
        ch.Accumulator = static_cast<uint8_t>(ch.Accumulator + rate * additions);
        ch.Step = static_cast<uint8_t>(end);
    }
}

// The timer stands still (disabled or halted) from the cycle the chip is at.
void Freeze(const Vrc6Sound& s, Vrc6Channel& ch) {
    if (Runs(s, ch)) ch.Left = static_cast<uint32_t>(std::max<uint64_t>(ch.NextClock - s.Cycle, 1));
}

void Thaw(const Vrc6Sound& s, Vrc6Channel& ch) {
    if (Runs(s, ch)) ch.NextClock = s.Cycle + ch.Left;
}

void Emit(Vrc6Sound& s, SoundOutput& output, uint64_t cycle) {
    const int sum = Vrc6SoundSum(s);
    if (sum == s.EmittedSum) return;
    output.AddStep(cycle, -kUnit * static_cast<float>(sum - s.EmittedSum));
    s.EmittedSum = static_cast<int16_t>(sum);
}

}  // namespace

Vrc6Sound Vrc6SoundPowerOn() {
    Vrc6Sound s{};
    for (Vrc6Channel& ch : s.Channel) {
        ch.Step = 0;
        ch.Left = 1;
    }
    s.Channel[kVrc6Pulse1].Step = s.Channel[kVrc6Pulse2].Step = kPulseFirstStep;
    return s;
}

void Vrc6SoundWrite(Vrc6Sound& s, int channel, int reg, uint8_t value) {
    Vrc6Channel& ch = s.Channel[channel];
    Freeze(s, ch);
    switch (reg) {
        case 0: ch.Control = value; break;
        case 1: ch.Period = static_cast<uint16_t>((ch.Period & 0xF00) | value); break;
        default: {
            ch.Period = static_cast<uint16_t>((ch.Period & 0xFF) | (value & kPeriodHigh) << 8);
            const bool enable = (value & kEnable) != 0;
            if (!enable) {
                // The sequence restarts (games clear E to reset a pulse's phase).
                ch.Step = IsSaw(channel) ? 0 : kPulseFirstStep;
                ch.Accumulator = 0;
            } else if (!ch.Enabled) {
                ch.Left = static_cast<uint32_t>(TimerPeriod(s, ch));
            }
            ch.Enabled = enable;
            break;
        }
    }
    Thaw(s, ch);
}

void Vrc6SoundWriteFrequency(Vrc6Sound& s, uint8_t value) {
    for (Vrc6Channel& ch : s.Channel) Freeze(s, ch);
    s.Frequency = value & (kHalt | kTimes16 | kTimes256);
    for (Vrc6Channel& ch : s.Channel) Thaw(s, ch);
}

void Vrc6SoundRun(Vrc6Sound& s, SoundOutput* output, uint64_t cycle) {
    if (cycle <= s.Cycle) return;
    // A write since the last run changed the level at its cycle.
    if (output != nullptr) Emit(s, *output, s.Cycle);
    constexpr uint64_t kNever = UINT64_MAX;
    uint64_t next[3];
    for (int c = 0; c < 3; ++c) {
        Vrc6Channel& ch = s.Channel[c];
        next[c] = kNever;
        if (!Runs(s, ch)) continue;
        if (output != nullptr && Live(ch, c)) {
            next[c] = ch.NextClock;
        } else if (ch.NextClock < cycle) {
            // Its level holds (or nobody listens): every clock of the stretch at once.
            const uint64_t period = TimerPeriod(s, ch);
            const uint64_t clocks = (cycle - 1 - ch.NextClock) / period + 1;
            Skip(ch, c, clocks);
            ch.NextClock += clocks * period;
        }
    }
    for (;;) {
        const uint64_t at = std::min({next[0], next[1], next[2]});
        if (at >= cycle) break;
        for (int c = 0; c < 3; ++c) {
            if (next[c] != at) continue;
            Vrc6Channel& ch = s.Channel[c];
            Clock(ch, c);
            next[c] += TimerPeriod(s, ch);
            ch.NextClock = next[c];
        }
        Emit(s, *output, at);
    }
    s.Cycle = cycle;
    if (output == nullptr) s.EmittedSum = static_cast<int16_t>(Vrc6SoundSum(s));
}

int Vrc6SoundSum(const Vrc6Sound& s) {
    return ChannelLevel(s.Channel[0], 0) + ChannelLevel(s.Channel[1], 1) +
           ChannelLevel(s.Channel[2], 2);
}

float Vrc6SoundLevel(const Vrc6Sound& s) {
    return -kUnit * static_cast<float>(Vrc6SoundSum(s));
}
