#include "console_apu/mmc5_sound.h"

#include <algorithm>

#include "console_apu/envelope.h"
#include "console_apu/sound_mixer.h"
#include "console_apu/sound_unit_bits.h"

using namespace sound_bits;

namespace {

constexpr uint8_t kPcmReadMode = 0x01;  // $5010
constexpr uint8_t kEnableBits = 0x03;   // $5015
// A PCM level sounds as loud as the same level of the sample channel (taken linearly, by the
// sample channel's average step), so that its eighth bit makes it up to twice as loud.
const float kPcmStep = sound_mixer::kOtherTable[kSampleLevelMask] / kSampleLevelMask;

uint64_t TimerPeriod(const Mmc5Pulse& pulse) {
    return 2 * (uint64_t{pulse.Period} + 1);  // like the 2A03's, in its two-cycle clocks
}

bool Live(const Mmc5Pulse& pulse) {
    return pulse.Length != 0 && EnvelopeVolume(pulse.Control, pulse.Envelope) != 0;
}

void Emit(Mmc5Sound& s, SoundOutput& output, uint64_t cycle) {
    const float level = Mmc5SoundLevel(s);
    if (level == s.Emitted) return;
    output.AddStep(cycle, level - s.Emitted);
    s.Emitted = level;
}

void ClockFrame(Mmc5Sound& s) {
    for (Mmc5Pulse& pulse : s.Pulse) {
        ClockEnvelope(pulse.Envelope, pulse.Control);
        if (pulse.Length != 0 && !(pulse.Control & kHaltBit)) --pulse.Length;
    }
}

// The pulses' timers over the clocks before `stop`.
void RunPulses(Mmc5Sound& s, SoundOutput* output, uint64_t stop) {
    constexpr uint64_t kNever = UINT64_MAX;
    uint64_t next[2];
    for (int p = 0; p < 2; ++p) {
        Mmc5Pulse& pulse = s.Pulse[p];
        next[p] = kNever;
        if (output != nullptr && Live(pulse)) {
            next[p] = pulse.NextClock;
        } else if (pulse.NextClock < stop) {
            const uint64_t period = TimerPeriod(pulse);
            const uint64_t clocks = (stop - 1 - pulse.NextClock) / period + 1;
            pulse.Step = static_cast<uint8_t>((pulse.Step + clocks) & 7);
            pulse.NextClock += clocks * period;
        }
    }
    for (;;) {
        const uint64_t at = std::min(next[0], next[1]);
        if (at >= stop) break;
        for (int p = 0; p < 2; ++p) {
            if (next[p] != at) continue;
            Mmc5Pulse& pulse = s.Pulse[p];
            pulse.Step = static_cast<uint8_t>((pulse.Step + 1) & 7);
            next[p] += TimerPeriod(pulse);
            pulse.NextClock = next[p];
        }
        Emit(s, *output, at);
    }
}

}  // namespace

Mmc5Sound Mmc5SoundPowerOn() {
    Mmc5Sound s{};
    s.Pulse[0].NextClock = s.Pulse[1].NextClock = 1;
    s.NextFrameClock = kMmc5FramePeriod;
    return s;
}

void Mmc5SoundWrite(Mmc5Sound& s, uint16_t address, uint8_t value) {
    if (address < 0x5008) {
        Mmc5Pulse& pulse = s.Pulse[(address >> 2) & 1];
        switch (address & 3) {
            case 0: pulse.Control = value; break;
            case 2: pulse.Period = static_cast<uint16_t>((pulse.Period & 0x700) | value); break;
            case 3:
                pulse.Period =
                    static_cast<uint16_t>((pulse.Period & 0xFF) | (value & kPeriodHighMask) << 8);
                if (s.Enabled >> ((address >> 2) & 1) & 1) {
                    pulse.Length = kLengthTable[value >> kLengthIndexShift];
                }
                pulse.Step = 0;  // the sequencer restarts; the timer runs on
                pulse.Envelope.Start = true;
                break;
            default: break;  // no sweep
        }
        return;
    }
    switch (address) {
        case 0x5010: s.PcmMode = value; break;
        case 0x5011:
            if (!(s.PcmMode & kPcmReadMode) && value != 0) s.Pcm = value;
            break;
        case 0x5015:
            s.Enabled = value & kEnableBits;
            for (int p = 0; p < 2; ++p) {
                if (!(s.Enabled >> p & 1)) s.Pulse[p].Length = 0;
            }
            break;
        default: break;
    }
}

uint8_t Mmc5SoundRead(const Mmc5Sound& s, uint16_t address, uint8_t openBus) {
    switch (address) {
        // The interrupt flag (bit 7) rises only in read mode, which is not modelled.
        case 0x5010: return s.PcmMode & kPcmReadMode;
        case 0x5015:
            return static_cast<uint8_t>((s.Pulse[0].Length != 0 ? 1 : 0) |
                                        (s.Pulse[1].Length != 0 ? 2 : 0));
        default: return openBus;
    }
}

void Mmc5SoundRun(Mmc5Sound& s, SoundOutput* output, uint64_t cycle) {
    if (cycle <= s.Cycle) return;
    // A write since the last run changed the level at its cycle.
    if (output != nullptr) Emit(s, *output, s.Cycle);
    for (;;) {
        RunPulses(s, output, std::min(cycle, s.NextFrameClock));
        if (s.NextFrameClock >= cycle) break;
        ClockFrame(s);
        if (output != nullptr) Emit(s, *output, s.NextFrameClock);
        s.NextFrameClock += kMmc5FramePeriod;
    }
    s.Cycle = cycle;
    if (output == nullptr) s.Emitted = Mmc5SoundLevel(s);
}

int Mmc5PulseLevel(const Mmc5Pulse& pulse) {
    if (pulse.Length == 0) return 0;
    if (!(kDutySteps[pulse.Control >> kDutyShift] >> (pulse.Step & 7) & 1)) return 0;
    return EnvelopeVolume(pulse.Control, pulse.Envelope);
}

float Mmc5SoundLevel(const Mmc5Sound& s) {
    const int pulses = Mmc5PulseLevel(s.Pulse[0]) + Mmc5PulseLevel(s.Pulse[1]);
    return -(sound_mixer::kPulseTable[pulses] + kPcmStep * static_cast<float>(s.Pcm));
}
