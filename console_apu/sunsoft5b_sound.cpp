#include "console_apu/sunsoft5b_sound.h"

#include <algorithm>
#include <array>

#include "console_apu/sound_output.h"

namespace {

constexpr int kChannels = 3;
constexpr uint64_t kCyclesPerTick = 16;
constexpr uint32_t kNever = UINT32_MAX;

// Internal registers.
constexpr int kNoisePeriod = 0x06;
constexpr int kMixer = 0x07;        // bits 0-2: tone off, bits 3-5: noise off (A, B, C)
constexpr int kVolume = 0x08;       // $08-$0A: ---E VVVV
constexpr int kEnvelopeLow = 0x0B;  // $0B-$0C: the envelope's period
constexpr int kShape = 0x0D;        // ---- CAaH
constexpr uint8_t kEnvelopeMode = 0x10;
constexpr uint8_t kShapeContinue = 0x08;
constexpr uint8_t kShapeAttack = 0x04;
constexpr uint8_t kShapeAlternate = 0x02;
constexpr uint8_t kShapeHold = 0x01;
constexpr uint8_t kSelectDisable = 0xF0;  // a select with these bits set locks out $E000

constexpr int kTopLevel = 31;
constexpr uint32_t kNoiseSeed = 1;
// The noise steps every second tick of its period.
constexpr uint32_t kNoiseTicksPerPeriod = 2;

// The 2A03's pulse at its loudest in mixer units (its pulse DAC: 95.52 / (8128 / 15 + 100)).
constexpr double kPulseLoudest = 95.52 / (8128.0 / 15 + 100);
// The 5B is mixed far louder than the other cartridges' chips (whose loudest channels match the
// 2A03's pulse): one channel at its top level is taken as twice the 2A03's pulse at its
// loudest.
constexpr float kLoudestChannel = static_cast<float>(2 * kPulseLoudest);

// The DAC: 1.5 dB a step below the top level; levels 0 and 1 are silent.
constexpr std::array<float, kTopLevel + 1> kAmplitudes = [] {
    constexpr double kStep = 0.8413951416451951;  // 10^(-1.5 / 20)
    std::array<float, kTopLevel + 1> table{};
    double amplitude = 1;
    for (int level = kTopLevel; level >= 2; --level) {
        table[level] = static_cast<float>(amplitude);
        amplitude *= kStep;
    }
    return table;
}();

// A period register of 0 counts as 1.
uint32_t TonePeriod(const Sunsoft5bSound& chip, int channel) {
    const uint32_t period = chip.Registers[2 * channel] | (chip.Registers[2 * channel + 1] & 0x0Fu)
                                                              << 8;
    return std::max(period, 1u);
}
uint32_t NoisePeriod(const Sunsoft5bSound& chip) {
    return std::max(chip.Registers[kNoisePeriod] & 0x1Fu, 1u) * kNoiseTicksPerPeriod;
}
uint32_t EnvelopePeriod(const Sunsoft5bSound& chip) {
    const uint32_t period =
        chip.Registers[kEnvelopeLow] | static_cast<uint32_t>(chip.Registers[kEnvelopeLow + 1]) << 8;
    return std::max(period, 1u);
}

// Ticks from a counter until it reaches its period (at least the next tick: a counter already
// past a shortened period flips on the next one).
uint32_t TicksToReach(uint32_t count, uint32_t period) {
    return count + 1 >= period ? 1 : period - count;
}

// Moves a counter over `ticks` ticks; returns how many times it reached its period.
uint32_t Count(uint16_t& count, uint32_t period, uint32_t ticks) {
    const uint32_t first = TicksToReach(count, period);
    if (ticks < first) {
        count = static_cast<uint16_t>(count + ticks);
        return 0;
    }
    count = static_cast<uint16_t>((ticks - first) % period);
    return 1 + (ticks - first) / period;
}

void StepNoise(Sunsoft5bSound& chip) {
    // A 17-bit shift register fed back from its taps at bits 16 and 13 (bits 0 and 3 here).
    const uint32_t bit = (chip.Noise ^ (chip.Noise >> 3)) & 1;
    chip.Noise = (chip.Noise >> 1) | bit << 16;
}

int EnvelopeLevel(const Sunsoft5bSound& chip) {
    if (chip.EnvelopeHolding) return chip.EnvelopeHeld;
    return chip.EnvelopeRising ? chip.EnvelopeStep : kTopLevel - chip.EnvelopeStep;
}

// One step of the envelope; at a ramp's end the shape decides: hold (after a flip when it
// alternates), start the next ramp (turned round when it alternates), or fall silent for good.
void StepEnvelope(Sunsoft5bSound& chip) {
    if (chip.EnvelopeHolding) return;
    if (++chip.EnvelopeStep <= kTopLevel) return;
    const uint8_t shape = chip.Registers[kShape];
    const bool rising = chip.EnvelopeRising != 0;
    if (!(shape & kShapeContinue)) {
        chip.EnvelopeHolding = 1;
        chip.EnvelopeHeld = 0;
    } else if (shape & kShapeHold) {
        chip.EnvelopeHolding = 1;
        const bool top = rising != ((shape & kShapeAlternate) != 0);
        chip.EnvelopeHeld = top ? kTopLevel : 0;
    } else {
        chip.EnvelopeStep = 0;
        if (shape & kShapeAlternate) chip.EnvelopeRising = !rising;
    }
}

bool UsesEnvelope(const Sunsoft5bSound& chip, int channel) {
    return (chip.Registers[kVolume + channel] & kEnvelopeMode) != 0;
}

// The channel can be heard at some point: a volume above zero or the envelope.
bool Audible(const Sunsoft5bSound& chip, int channel) {
    return UsesEnvelope(chip, channel) || (chip.Registers[kVolume + channel] & 0x0F) != 0;
}

bool ToneOn(const Sunsoft5bSound& chip, int channel) {
    return !(chip.Registers[kMixer] >> channel & 1);
}
bool NoiseOn(const Sunsoft5bSound& chip, int channel) {
    return !(chip.Registers[kMixer] >> (channel + 3) & 1);
}

// Ticks until the next change that may be heard; kNever when none is coming.
uint32_t TicksToNextEvent(const Sunsoft5bSound& chip) {
    uint32_t ticks = kNever;
    bool noiseHeard = false, envelopeHeard = false;
    for (int c = 0; c < kChannels; ++c) {
        if (!Audible(chip, c)) continue;
        if (ToneOn(chip, c))
            ticks = std::min(ticks, TicksToReach(chip.ToneCount[c], TonePeriod(chip, c)));
        noiseHeard = noiseHeard || NoiseOn(chip, c);
        envelopeHeard = envelopeHeard || UsesEnvelope(chip, c);
    }
    if (noiseHeard) ticks = std::min(ticks, TicksToReach(chip.NoiseCount, NoisePeriod(chip)));
    if (envelopeHeard && !chip.EnvelopeHolding) {
        ticks = std::min(ticks, TicksToReach(chip.EnvelopeCount, EnvelopePeriod(chip)));
    }
    return ticks;
}

// Every generator over `ticks` ticks (none of them halts while unheard).
void Advance(Sunsoft5bSound& chip, uint32_t ticks) {
    if (ticks == 0) return;
    for (int c = 0; c < kChannels; ++c) {
        const uint32_t flips = Count(chip.ToneCount[c], TonePeriod(chip, c), ticks);
        chip.ToneHigh[c] = static_cast<uint8_t>(chip.ToneHigh[c] ^ (flips & 1));
    }
    for (uint32_t n = Count(chip.NoiseCount, NoisePeriod(chip), ticks); n > 0; --n) StepNoise(chip);
    uint32_t steps = Count(chip.EnvelopeCount, EnvelopePeriod(chip), ticks);
    for (; steps > 0 && !chip.EnvelopeHolding; --steps) StepEnvelope(chip);
}

void Emit(Sunsoft5bSound& chip, SoundOutput* output, uint64_t cycle) {
    const float level = Sunsoft5bOutput(chip);
    if (level == chip.Level) return;
    if (output != nullptr) output->AddStep(cycle, level - chip.Level);
    chip.Level = level;
}

}  // namespace

void Sunsoft5bReset(Sunsoft5bSound& chip, uint64_t cycle) {
    chip = Sunsoft5bSound{};
    chip.Noise = kNoiseSeed;
    chip.Cycle = cycle;
}

void Sunsoft5bSelect(Sunsoft5bSound& chip, uint8_t value) {
    chip.Select = value;
}

void Sunsoft5bWrite(Sunsoft5bSound& chip, uint8_t value) {
    if (chip.Select & kSelectDisable) return;
    const int reg = chip.Select & 0x0F;
    chip.Registers[reg] = value;
    if (reg == kShape) {
        // A shape write starts the envelope afresh.
        chip.EnvelopeCount = 0;
        chip.EnvelopeStep = 0;
        chip.EnvelopeRising = (value & kShapeAttack) ? 1 : 0;
        chip.EnvelopeHolding = 0;
    }
}

void Sunsoft5bRun(Sunsoft5bSound& chip, SoundOutput* output, uint64_t cycle) {
    Emit(chip, output, chip.Cycle);  // a register write since the last run
    if (cycle <= chip.Cycle) return;
    for (;;) {
        const uint32_t ticks = TicksToNextEvent(chip);
        if (ticks == kNever) break;
        const uint64_t at = chip.Cycle + ticks * kCyclesPerTick - chip.Phase;
        if (at > cycle) break;
        Advance(chip, ticks);
        chip.Cycle = at;
        chip.Phase = 0;
        Emit(chip, output, at);
    }
    const uint64_t counted = chip.Phase + (cycle - chip.Cycle);
    Advance(chip, static_cast<uint32_t>(counted / kCyclesPerTick));
    chip.Phase = static_cast<uint8_t>(counted % kCyclesPerTick);
    chip.Cycle = cycle;
}

int Sunsoft5bChannelLevel(const Sunsoft5bSound& chip, int channel) {
    const uint8_t volume = chip.Registers[kVolume + channel];
    if (volume & kEnvelopeMode) return EnvelopeLevel(chip);
    // The volume register drives the DAC's upper four bits; its lowest bit is set but at 0.
    const int v = volume & 0x0F;
    return v == 0 ? 0 : 2 * v + 1;
}

bool Sunsoft5bChannelOpen(const Sunsoft5bSound& chip, int channel) {
    // Each enabled source gates the channel: both together give their logical AND; neither
    // leaves it open, at its level.
    const bool tone = !ToneOn(chip, channel) || chip.ToneHigh[channel] != 0;
    const bool noise = !NoiseOn(chip, channel) || (chip.Noise & 1) != 0;
    return tone && noise;
}

float Sunsoft5bAmplitude(int level) {
    return kAmplitudes[static_cast<size_t>(std::clamp(level, 0, kTopLevel))] * kLoudestChannel;
}

float Sunsoft5bOutput(const Sunsoft5bSound& chip) {
    float sum = 0;
    for (int c = 0; c < kChannels; ++c) {
        if (Sunsoft5bChannelOpen(chip, c))
            sum += Sunsoft5bAmplitude(Sunsoft5bChannelLevel(chip, c));
    }
    return sum;
}
