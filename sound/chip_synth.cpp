#include "sound/chip_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace chip_sound {
namespace {

// Time below the sample is counted in ticks of 1/65536 chip cycle.
constexpr int64_t kTicksPerCycle = 65536;
constexpr int64_t kTicksPerSample =
    static_cast<int64_t>(kChipClock) * kTicksPerCycle / kSampleRate;  // 37.29 cycles

// Chip cycles from one sequencer step to the next (the first from the $4017 write), and what
// each step clocks: 1 quarter frame, 2 half frame.
constexpr uint16_t kFourStepCycles[4] = {7457, 7456, 7458, 7459};
constexpr uint8_t kFourStepClocks[4] = {1, 3, 1, 3};
constexpr uint16_t kFiveStepCycles[5] = {7457, 7456, 7458, 7458, 7453};
constexpr uint8_t kFiveStepClocks[5] = {1, 3, 1, 0, 3};

// The eight steps of each duty, one bit per step.
constexpr uint8_t kDutySteps[4] = {0b00000010, 0b00000110, 0b00011110, 0b11111001};

constexpr std::array<uint8_t, 32> kTriangleSteps = {15, 14, 13, 12, 11, 10, 9,  8,  7,  6, 5,
                                                    4,  3,  2,  1,  0,  0,  1,  2,  3,  4, 5,
                                                    6,  7,  8,  9,  10, 11, 12, 13, 14, 15};

// Full mixer output (about 0.63 with every channel at 15) to 16 bits with headroom for the
// high-pass overshoot. The filters are linear, so the gain is applied in the mixer tables.
constexpr double kOutputGain = 40000;

// The console's non-linear mixer, as tables scaled to the output: pulse by p1 + p2, the rest by
// triangle * 16 + noise (the delta-modulation level stays 0).
struct MixerTables {
    float pulse[31];
    float tnd[16 * 16];
};
MixerTables BuildMixerTables() {
    MixerTables tables{};
    tables.pulse[0] = 0;
    for (int n = 1; n < 31; ++n) tables.pulse[n] = static_cast<float>(kOutputGain * 95.88 / (8128.0 / n + 100));
    for (int t = 0; t < 16; ++t) {
        for (int n = 0; n < 16; ++n) {
            const double sum = t / 8227.0 + n / 12241.0;
            tables.tnd[t * 16 + n] = sum == 0 ? 0.0f : static_cast<float>(kOutputGain * 159.79 / (1 / sum + 100));
        }
    }
    return tables;
}
const MixerTables kMixer = BuildMixerTables();

// First-order filters at the output rate: y = a * (y + x - x') for the high-passes,
// y = y + b * (x - y) for the low-pass.
float HighPassFactor(double cutoff) {
    const double rc = 1 / (2 * M_PI * cutoff);
    const double dt = 1.0 / kSampleRate;
    return static_cast<float>(rc / (rc + dt));
}
float LowPassFactor(double cutoff) {
    const double rc = 1 / (2 * M_PI * cutoff);
    const double dt = 1.0 / kSampleRate;
    return static_cast<float>(dt / (rc + dt));
}
const float kHighPass90 = HighPassFactor(90);
const float kHighPass440 = HighPassFactor(440);
const float kLowPass14k = LowPassFactor(14000);

// Phase increment per sample of a sequencer with `steps` steps per `cyclesPerStep` chip
// cycles, on a 32-bit phase.
uint32_t PhaseIncrement(uint64_t cyclesPerTurn) {
    return static_cast<uint32_t>((static_cast<uint64_t>(kChipClock) << 32) /
                                 (cyclesPerTurn * kSampleRate));
}

// Samples after `frames` frames: round(frames * 48000 / 60.0988).
uint64_t SamplesAfter(uint64_t frames) {
    const uint64_t scaled = frames * kSampleRate * 10000;
    return (scaled + kFrameRateTimes10000 / 2) / kFrameRateTimes10000;
}

}  // namespace

void Envelope::Write(uint8_t value) {
    loop = value & 0x20;
    constant = value & 0x10;
    period = value & 0x0F;
}

void Envelope::Clock() {
    if (start) {
        start = false;
        decay = 15;
        divider = period;
    } else if (divider == 0) {
        divider = period;
        if (decay > 0) {
            --decay;
        } else if (loop) {
            decay = 15;
        }
    } else {
        --divider;
    }
}

uint32_t PulseChannel::SweepTarget() const {
    const uint32_t delta = period >> sweepShift;
    if (!sweepNegate) return period + delta;
    const uint32_t down = delta + (onesComplement ? 1 : 0);
    return down > period ? 0 : period - down;
}

void PulseChannel::ClockSweep() {
    if (sweepDivider == 0 && sweepEnabled && sweepShift > 0 && !Muted()) {
        period = static_cast<uint16_t>(SweepTarget());
    }
    if (sweepDivider == 0 || sweepReload) {
        sweepDivider = sweepPeriod;
        sweepReload = false;
    } else {
        --sweepDivider;
    }
}

void TriangleChannel::ClockLinear() {
    if (linearReload) {
        linear = linearLoad;
    } else if (linear > 0) {
        --linear;
    }
    if (!control) linearReload = false;
}

void ChipSynth::Reset() {
    pulse_[0] = PulseChannel{};
    pulse_[1] = PulseChannel{};
    pulse_[0].onesComplement = true;
    triangle_ = TriangleChannel{};
    // From the step at level 0, so that the held triangle adds no level before it first plays.
    triangle_.phase = 16u << 27;
    noise_ = NoiseChannel{};
    sequencer_ = FrameSequencer{};
    sequencer_.ticksLeft = kFourStepCycles[0] * kTicksPerCycle;
    highPass1Out_ = highPass1In_ = highPass2Out_ = highPass2In_ = lowPassOut_ = 0;
    position_ = 0;
    StartFrame();
    UpdateIncrements();
}

void ChipSynth::StartFrame() {
    frameSamples_ = static_cast<size_t>(SamplesAfter(frameCount_ + 1) - SamplesAfter(frameCount_));
}

void ChipSynth::UpdateIncrements() {
    for (PulseChannel& pulse : pulse_) {
        pulseIncrement_[&pulse - pulse_] = PhaseIncrement(16ull * (pulse.period + 1u));
    }
    triangleIncrement_ = PhaseIncrement(32ull * (triangle_.period + 1u));
}

uint8_t ChipSynth::Status() const {
    return static_cast<uint8_t>((pulse_[0].length > 0 ? 1 : 0) | (pulse_[1].length > 0 ? 2 : 0) |
                                (triangle_.length > 0 ? 4 : 0) | (noise_.length > 0 ? 8 : 0));
}

void ChipSynth::ClockQuarterFrame() {
    pulse_[0].envelope.Clock();
    pulse_[1].envelope.Clock();
    noise_.envelope.Clock();
    triangle_.ClockLinear();
}

void ChipSynth::ClockHalfFrame() {
    for (PulseChannel& pulse : pulse_) {
        if (!pulse.envelope.loop && pulse.length > 0) --pulse.length;
        pulse.ClockSweep();
    }
    if (!triangle_.control && triangle_.length > 0) --triangle_.length;
    if (!noise_.envelope.loop && noise_.length > 0) --noise_.length;
    UpdateIncrements();
}

void ChipSynth::StepSequencer() {
    const uint8_t clocks =
        sequencer_.fiveStep ? kFiveStepClocks[sequencer_.step] : kFourStepClocks[sequencer_.step];
    if (clocks & 1) ClockQuarterFrame();
    if (clocks & 2) ClockHalfFrame();
    const uint8_t steps = sequencer_.fiveStep ? 5 : 4;
    sequencer_.step = static_cast<uint8_t>((sequencer_.step + 1) % steps);
    const uint16_t cycles =
        sequencer_.fiveStep ? kFiveStepCycles[sequencer_.step] : kFourStepCycles[sequencer_.step];
    sequencer_.ticksLeft += cycles * kTicksPerCycle;
}

void ChipSynth::RenderTo(size_t position) {
    position = std::min(position, frameSamples_);
    while (position_ < position) {
        const auto wanted = static_cast<int64_t>(position - position_);
        const int64_t untilStep = (sequencer_.ticksLeft + kTicksPerSample - 1) / kTicksPerSample;
        const int64_t count = std::min(wanted, untilStep);
        RenderRun(static_cast<size_t>(count));
        sequencer_.ticksLeft -= count * kTicksPerSample;
        if (sequencer_.ticksLeft <= 0) StepSequencer();
    }
}

// The hot loop: every input to it is fixed for the run (no sequencer step, no write inside).
void ChipSynth::RenderRun(size_t count) {
    // Each channel's level per step of its sequence.
    uint8_t pulseLevels[2][8];
    for (int p = 0; p < 2; ++p) {
        const PulseChannel& pulse = pulse_[p];
        const uint8_t volume =
            pulse.length > 0 && !pulse.Muted() ? pulse.envelope.Volume() : uint8_t{0};
        for (int step = 0; step < 8; ++step) {
            pulseLevels[p][step] = (kDutySteps[pulse.duty] >> step) & 1 ? volume : 0;
        }
    }
    uint32_t phase1 = pulse_[0].phase, phase2 = pulse_[1].phase, phase3 = triangle_.phase;
    const uint32_t increment1 = pulseIncrement_[0], increment2 = pulseIncrement_[1];
    const uint32_t increment3 = triangle_.Stepping() ? triangleIncrement_ : 0;

    // The noise timer expires q or q + 1 times per sample: q whole periods per sample, and the
    // remainder carried in noiseLeft.
    const uint8_t noiseVolume = noise_.length > 0 ? noise_.envelope.Volume() : uint8_t{0};
    const int64_t noisePeriod = kNoisePeriods[noise_.periodIndex] * kTicksPerCycle;
    const auto noiseWhole = static_cast<unsigned>(kTicksPerSample / noisePeriod);
    const int64_t noiseRest = kTicksPerSample % noisePeriod;
    const unsigned tap = noise_.shortMode ? 6 : 1;
    const unsigned chunk = 15 - tap;  // steps whose feedback comes from the register's own bits
    uint32_t shift = noise_.shift;
    int64_t noiseLeft = noise_.timerLeft;
    unsigned noiseLevel = (shift & 1) ? 0 : noiseVolume;

    // A filter left to decay in silence would reach the slow subnormal range; far below one
    // output step it is zero.
    for (float* state : {&highPass1Out_, &highPass2Out_, &lowPassOut_}) {
        if (std::fabs(*state) < 1e-6f) *state = 0;
    }
    float hp1Out = highPass1Out_, hp1In = highPass1In_;
    float hp2Out = highPass2Out_, hp2In = highPass2In_;
    float lpOut = lowPassOut_;
    const float a1 = kHighPass90, a2 = kHighPass440, b = kLowPass14k, keep = 1 - kLowPass14k;

    int16_t* out = samples_ + position_;
    for (size_t i = 0; i < count; ++i) {
        phase1 += increment1;
        phase2 += increment2;
        phase3 += increment3;
        unsigned expiries = noiseWhole;
        noiseLeft -= noiseRest;
        if (noiseLeft <= 0) {
            noiseLeft += noisePeriod;
            ++expiries;
        }
        if (expiries != 0) {
            // Up to `chunk` shifts at once: their feedback bits are all in the register now.
            do {
                const unsigned steps = expiries < chunk ? expiries : chunk;
                const uint32_t feedback = (shift ^ (shift >> tap)) & ((1u << steps) - 1);
                shift = (shift >> steps) | (feedback << (15 - steps));
                expiries -= steps;
            } while (expiries != 0);
            noiseLevel = (shift & 1) ? 0 : noiseVolume;
        }
        const float mixed =
            kMixer.pulse[pulseLevels[0][phase1 >> 29] + pulseLevels[1][phase2 >> 29]] +
            kMixer.tnd[kTriangleSteps[phase3 >> 27] * 16 + noiseLevel];
        // Each filter's own state goes through one add and one multiply per sample.
        hp1Out = a1 * (hp1Out + (mixed - hp1In));
        hp1In = mixed;
        hp2Out = a2 * (hp2Out + (hp1Out - hp2In));
        hp2In = hp1Out;
        lpOut = keep * lpOut + b * hp2Out;
        // Toward zero (one instruction), then clamped as integers (no branch).
        const auto scaled = static_cast<int32_t>(lpOut);
        out[i] = static_cast<int16_t>(std::clamp(scaled, -32767, 32767));
    }

    pulse_[0].phase = phase1;
    pulse_[1].phase = phase2;
    triangle_.phase = phase3;
    noise_.shift = static_cast<uint16_t>(shift);
    noise_.timerLeft = noiseLeft;
    highPass1Out_ = hp1Out;
    highPass1In_ = hp1In;
    highPass2Out_ = hp2Out;
    highPass2In_ = hp2In;
    lowPassOut_ = lpOut;
    position_ += count;
}

void ChipSynth::Write(uint16_t address, uint8_t value, uint32_t frameCycle) {
    if (address < 0x4000 || address > 0x4017) return;
    const uint32_t cycle = std::min(frameCycle, kFrameMachineCycles);
    RenderTo(
        static_cast<size_t>(static_cast<uint64_t>(cycle) * frameSamples_ / kFrameMachineCycles));

    const unsigned reg = address - 0x4000;
    if (reg < 8) {
        PulseChannel& pulse = pulse_[reg >> 2];
        switch (reg & 3) {
            case 0:
                pulse.duty = value >> 6;
                pulse.envelope.Write(value);
                break;
            case 1:
                pulse.sweepEnabled = value & 0x80;
                pulse.sweepPeriod = (value >> 4) & 7;
                pulse.sweepNegate = value & 0x08;
                pulse.sweepShift = value & 7;
                pulse.sweepReload = true;
                break;
            case 2: pulse.period = static_cast<uint16_t>((pulse.period & 0x700) | value); break;
            case 3:
                pulse.period = static_cast<uint16_t>((pulse.period & 0xFF) | ((value & 7) << 8));
                if (pulse.enabled) pulse.length = kLengthTable[value >> 3];
                pulse.envelope.start = true;
                pulse.phase = 0;
                break;
        }
        UpdateIncrements();
        return;
    }
    switch (reg) {
        case 0x08:
            triangle_.control = value & 0x80;
            triangle_.linearLoad = value & 0x7F;
            break;
        case 0x0A:
            triangle_.period = static_cast<uint16_t>((triangle_.period & 0x700) | value);
            UpdateIncrements();
            break;
        case 0x0B:
            triangle_.period =
                static_cast<uint16_t>((triangle_.period & 0xFF) | ((value & 7) << 8));
            if (triangle_.enabled) triangle_.length = kLengthTable[value >> 3];
            triangle_.linearReload = true;
            UpdateIncrements();
            break;
        case 0x0C: noise_.envelope.Write(value); break;
        case 0x0E:
            noise_.shortMode = value & 0x80;
            noise_.periodIndex = value & 0x0F;
            break;
        case 0x0F:
            if (noise_.enabled) noise_.length = kLengthTable[value >> 3];
            noise_.envelope.start = true;
            break;
        case 0x15:
            pulse_[0].enabled = value & 1;
            pulse_[1].enabled = value & 2;
            triangle_.enabled = value & 4;
            noise_.enabled = value & 8;
            if (!pulse_[0].enabled) pulse_[0].length = 0;
            if (!pulse_[1].enabled) pulse_[1].length = 0;
            if (!triangle_.enabled) triangle_.length = 0;
            if (!noise_.enabled) noise_.length = 0;
            break;
        case 0x17:
            sequencer_.fiveStep = value & 0x80;
            sequencer_.interruptInhibit = value & 0x40;
            sequencer_.step = 0;
            sequencer_.ticksLeft =
                (sequencer_.fiveStep ? kFiveStepCycles[0] : kFourStepCycles[0]) * kTicksPerCycle;
            if (sequencer_.fiveStep) {
                ClockQuarterFrame();
                ClockHalfFrame();
            }
            break;
        default: break;  // the delta-modulation channel and $4014/$4016 are not ours
    }
}

size_t ChipSynth::EndFrame(int16_t* out, size_t capacity) {
    RenderTo(frameSamples_);
    const size_t count = std::min(capacity, frameSamples_);
    std::memcpy(out, samples_, count * sizeof(int16_t));
    ++frameCount_;
    position_ = 0;
    StartFrame();
    return count;
}

}  // namespace chip_sound
