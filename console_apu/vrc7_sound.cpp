#include "console_apu/vrc7_sound.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vrc7_sound {
namespace {

// --- Register fields -----------------------------------------------------------------------
constexpr int kModulator = 0;
constexpr int kCarrier = 1;
// $00/$01 (per operator)
constexpr uint8_t kTremoloBit = 0x80;
constexpr uint8_t kVibratoBit = 0x40;
constexpr uint8_t kSustainedBit = 0x20;  // the envelope holds at the sustain level
constexpr uint8_t kKeyRateBit = 0x10;    // the rates grow with the pitch
constexpr uint8_t kMultiplierMask = 0x0F;
// $02, $03
constexpr int kKeyLevelShift = 6;
constexpr uint8_t kTotalLevelMask = 0x3F;
constexpr uint8_t kCarrierHalfSine = 0x10;
constexpr uint8_t kModulatorHalfSine = 0x08;
constexpr uint8_t kFeedbackMask = 0x07;
// $2x
constexpr uint8_t kChannelSustainBit = 0x20;
constexpr uint8_t kKeyBit = 0x10;
constexpr uint8_t kBlockMask = 0x07;
constexpr int kBlockShift = 1;
constexpr uint8_t kFnumHighBit = 0x01;
// $3x
constexpr int kInstrumentShift = 4;
constexpr uint8_t kVolumeMask = 0x0F;
// Register groups.
constexpr uint8_t kFnumRegisters = 0x10;
constexpr uint8_t kControlRegisters = 0x20;
constexpr uint8_t kInstrumentRegisters = 0x30;

// The fifteen fixed instruments, in the custom instrument's register layout, as read out of a
// VRC7 put in its debug mode.
constexpr uint8_t kInstruments[15][kCustomRegisters] = {
    {0x03, 0x21, 0x05, 0x06, 0xE8, 0x81, 0x42, 0x27},  // 1 buzzy bell
    {0x13, 0x41, 0x14, 0x0D, 0xD8, 0xF6, 0x23, 0x12},  // 2 guitar
    {0x11, 0x11, 0x08, 0x08, 0xFA, 0xB2, 0x20, 0x12},  // 3 wurly
    {0x31, 0x61, 0x0C, 0x07, 0xA8, 0x64, 0x61, 0x27},  // 4 flute
    {0x32, 0x21, 0x1E, 0x06, 0xE1, 0x76, 0x01, 0x28},  // 5 clarinet
    {0x02, 0x01, 0x06, 0x00, 0xA3, 0xE2, 0xF4, 0xF4},  // 6 synth
    {0x21, 0x61, 0x1D, 0x07, 0x82, 0x81, 0x11, 0x07},  // 7 trumpet
    {0x23, 0x21, 0x22, 0x17, 0xA2, 0x72, 0x01, 0x17},  // 8 organ
    {0x35, 0x11, 0x25, 0x00, 0x40, 0x73, 0x72, 0x01},  // 9 bells
    {0xB5, 0x01, 0x0F, 0x0F, 0xA8, 0xA5, 0x51, 0x02},  // 10 vibes
    {0x17, 0xC1, 0x24, 0x07, 0xF8, 0xF8, 0x22, 0x12},  // 11 vibraphone
    {0x71, 0x23, 0x11, 0x06, 0x65, 0x74, 0x18, 0x16},  // 12 tutti
    {0x01, 0x02, 0xD3, 0x05, 0xC9, 0x95, 0x03, 0x02},  // 13 fretless
    {0x61, 0x63, 0x0C, 0x00, 0x94, 0xC0, 0x33, 0xF6},  // 14 synth bass
    {0x21, 0x72, 0x0D, 0x00, 0xC1, 0xD5, 0x56, 0x06},  // 15 sweep
};

// Frequency multipliers, doubled (register value 0 is one half).
constexpr uint8_t kMultiplier2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// Key-scaled level by the F-number's top four bits, in 0.75 dB steps (8 an octave); the block
// takes 8 more an octave.
constexpr uint8_t kKeyLevel[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
constexpr int kKeyLevelPerBlock = 8;
constexpr int kKeyLevelTopBlock = 8;
// Shifts of the key-scaled level for settings 1-3 (1.5, 3 and 6 dB an octave).
constexpr int kKeyLevelScale[4] = {0, 2, 1, 0};

// Envelope levels: 0.375 dB a step; the total level takes 0.75 dB steps, the volume 3 dB,
// the sustain level 3 dB.
constexpr int kTotalLevelStep = 2;
constexpr int kVolumeStep = 8;
constexpr int kSustainStep = 8;
// The attenuation in the log domain: 16 log-table units (1/256 octave each) per envelope step.
constexpr int kLevelToLog = 4;

// Envelope rates (0-63 after key scaling). Below 52 the level moves one step at a time on
// some samples: every 2^(13 - rate/4) samples, on the steps the pattern for rate % 4 marks;
// from 52 it moves on every sample by the fast pattern, doubled for each four rates above.
constexpr uint8_t kSlowPattern[4][8] = {{0, 1, 0, 1, 0, 1, 0, 1},
                                        {0, 1, 0, 1, 1, 1, 0, 1},
                                        {0, 1, 1, 1, 0, 1, 1, 1},
                                        {0, 1, 1, 1, 1, 1, 1, 1}};
constexpr uint8_t kFastPattern[4][8] = {{1, 1, 1, 1, 1, 1, 1, 1},
                                        {2, 1, 1, 1, 2, 1, 1, 1},
                                        {2, 1, 2, 1, 2, 1, 2, 1},
                                        {2, 2, 2, 1, 2, 2, 2, 1}};
constexpr int kSlowestShift = 13;
constexpr int kMaxRate = 63;
constexpr int kInstantAttack = 60;  // attack rate 15: at full level at once
// Rates the chip uses of its own: the fade of a sounding note before a new attack, the release
// of a percussive instrument, and the release while the channel's sustain bit is on.
constexpr int kDampRate = 12;
constexpr int kPercussiveRelease = 7;
constexpr int kSustainRelease = 5;

// Tremolo: a triangle from 0 to 13 steps (4.9 dB) and back, one step of its 210 each 64
// samples (3.7 Hz).
constexpr int kTremoloSteps = 210;
constexpr int kTremoloStepShift = 6;
constexpr int kTremoloDepthShift = 3;
// Vibrato: eight steps of 1024 samples (6.1 Hz), depth by the F-number's top three bits.
constexpr int kVibratoStepShift = 10;
constexpr int kVibratoDepthShift = 6;

// Phases: 19 bits a cycle, the waveform read with the top 10.
constexpr uint32_t kPhaseMask = (1u << 19) - 1;
constexpr int kPhaseToWave = 9;

// The waveform tables, as the chip holds them: -log2 of a quarter sine in 1/256 octave steps,
// and 2^-x for the fraction of an octave (the whole octaves are a shift).
constexpr int kQuarter = 256;
constexpr int kFullScale = 2048;
struct Tables {
    std::array<uint16_t, kQuarter> LogSine;
    std::array<uint16_t, 256> Exp;
};
Tables MakeTables() {
    Tables t{};
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kQuarter; ++i) {
        const double sine = std::sin((i + 0.5) * pi / (2 * kQuarter));
        t.LogSine[i] = static_cast<uint16_t>(std::lround(-std::log2(sine) * 256));
        t.Exp[i] = static_cast<uint16_t>(std::lround(std::exp2(-i / 256.0) * kFullScale));
    }
    return t;
}
const Tables kTables = MakeTables();
constexpr int kSilentLog = 12 * 256;  // shifted out of the 12-bit output

// One operator's output (+-2048) at a 10-bit phase and an attenuation in envelope steps.
int Wave(uint32_t phase, int attenuation, bool halfSine) {
    const bool negative = (phase & 0x200) != 0;
    if (negative && halfSine) return 0;  // the second half of the half sine is silent
    if (attenuation >= kSilentLevel) return 0;
    int index = static_cast<int>(phase & 0xFF);
    if (phase & 0x100) index = 0xFF - index;
    const int log = kTables.LogSine[index] + (attenuation << kLevelToLog);
    if (log >= kSilentLog) return 0;
    const int value = kTables.Exp[log & 0xFF] >> (log >> 8);
    return negative ? -value : value;
}

int Rate(int rate, int keyRate, bool scaled) {
    if (rate == 0) return 0;
    return std::min(kMaxRate, rate * 4 + (scaled ? keyRate : keyRate >> 2));
}

// Steps the envelope moves at this sample for an effective rate.
int EnvelopeSteps(int rate, uint32_t counter) {
    if (rate < 4) return 0;
    const int shift = rate >> 2;
    const int fraction = rate & 3;
    if (shift < kSlowestShift) {
        const int bits = kSlowestShift - shift;
        if ((counter & ((1u << bits) - 1)) != 0) return 0;
        return kSlowPattern[fraction][(counter >> bits) & 7];
    }
    return kFastPattern[fraction][counter & 7] << (shift - kSlowestShift);
}

struct Voice {
    const uint8_t* patch;
    int fnum;
    int block;
    int keyRate;
    bool channelSustain;
};

void StepEnvelope(Operator& op, const Voice& v, int which, uint32_t counter) {
    const uint8_t flags = v.patch[which];
    const bool scaled = (flags & kKeyRateBit) != 0;
    const bool sustained = (flags & kSustainedBit) != 0;
    const uint8_t rates = v.patch[4 + which];
    const uint8_t levels = v.patch[6 + which];
    int level = op.Level;
    switch (op.Stage) {
        case EnvelopeStage::Off: return;
        case EnvelopeStage::Damp:
            level += EnvelopeSteps(Rate(kDampRate, v.keyRate, scaled), counter);
            if (level < kSilentLevel) break;
            // Faded out: the new note starts from the top of its cycle.
            op.Stage = EnvelopeStage::Attack;
            op.Phase = 0;
            [[fallthrough]];
        case EnvelopeStage::Attack: {
            const int rate = Rate(rates >> 4, v.keyRate, scaled);
            if (rate >= kInstantAttack) {
                level = 0;
            } else if (const int steps = EnvelopeSteps(rate, counter); steps != 0) {
                // The attack falls along an exponential: a quarter of the way each step.
                level -= (level * steps + 3) >> 2;
            }
            if (level <= 0) {
                level = 0;
                op.Stage = EnvelopeStage::Decay;
            }
            break;
        }
        case EnvelopeStage::Decay:
            level += EnvelopeSteps(Rate(rates & 0x0F, v.keyRate, scaled), counter);
            if (level >= (levels >> 4) * kSustainStep) op.Stage = EnvelopeStage::Sustain;
            break;
        case EnvelopeStage::Sustain:
            // A sustained instrument holds; a percussive one goes on fading at its release rate.
            if (!sustained) level += EnvelopeSteps(Rate(levels & 0x0F, v.keyRate, scaled), counter);
            break;
        case EnvelopeStage::Release: {
            const int rate = v.channelSustain ? kSustainRelease
                             : sustained      ? (levels & 0x0F)
                                              : kPercussiveRelease;
            level += EnvelopeSteps(Rate(rate, v.keyRate, scaled), counter);
            if (level >= kSilentLevel) op.Stage = EnvelopeStage::Off;
            break;
        }
    }
    op.Level = static_cast<uint8_t>(std::min<int>(level, kSilentLevel));
}

void StepPhase(Operator& op, const Voice& v, int which, int vibratoStep) {
    const uint8_t flags = v.patch[which];
    int fnum2 = v.fnum * 2;  // in half F-number steps, the vibrato's unit
    if (flags & kVibratoBit) {
        static constexpr int kShape[8] = {0, 1, 2, 1, 0, -1, -2, -1};  // in quarters of the depth
        const int depth = v.fnum >> kVibratoDepthShift;
        fnum2 += kShape[vibratoStep] * depth / 2;
    }
    const auto increment =
        static_cast<uint32_t>(((fnum2 << v.block) * kMultiplier2[flags & kMultiplierMask]) >> 2);
    op.Phase = (op.Phase + increment) & kPhaseMask;
}

// The attenuation an operator adds to its envelope: total level or volume, key scaling,
// tremolo; in envelope steps, up to silence.
int Attenuation(const Operator& op, const Voice& v, int which, int base, int tremolo) {
    const uint8_t flags = v.patch[which];
    const int keyScale = v.patch[2 + which] >> kKeyLevelShift;
    int total = op.Level + base;
    if (keyScale != 0) {
        const int level =
            kKeyLevel[v.fnum >> 5] - (kKeyLevelTopBlock - v.block) * kKeyLevelPerBlock;
        if (level > 0) total += (level * 2) >> kKeyLevelScale[keyScale];
    }
    if (flags & kTremoloBit) total += tremolo;
    return std::min<int>(total, kSilentLevel);
}

template <bool kRender>
int32_t StepChannel(State& s, int index, int tremolo, int vibratoStep) {
    Channel& c = s.Channels[index];
    if (c.Modulator.Stage == EnvelopeStage::Off && c.Carrier.Stage == EnvelopeStage::Off) {
        return 0;  // silent until keyed on, which restarts the phases
    }
    const int instrument = s.InstrumentVolume[index] >> kInstrumentShift;
    const uint8_t control = s.Control[index];
    Voice v;
    v.patch = instrument == 0 ? s.Custom : kInstruments[instrument - 1];
    v.fnum = s.FnumLow[index] | (control & kFnumHighBit) << 8;
    v.block = (control >> kBlockShift) & kBlockMask;
    v.keyRate = v.block << 1 | v.fnum >> 8;
    v.channelSustain = (control & kChannelSustainBit) != 0;

    StepEnvelope(c.Modulator, v, kModulator, s.EnvelopeCounter);
    StepEnvelope(c.Carrier, v, kCarrier, s.EnvelopeCounter);
    StepPhase(c.Modulator, v, kModulator, vibratoStep);
    StepPhase(c.Carrier, v, kCarrier, vibratoStep);
    if constexpr (!kRender) return 0;

    // The modulator, fed back on itself by the mean of its last two outputs.
    const uint8_t waves = v.patch[3];
    const int feedback = waves & kFeedbackMask;
    const int selfModulation =
        feedback == 0 ? 0 : (c.Feedback[0] + c.Feedback[1]) >> (8 - feedback);
    const int modulatorLevel = (v.patch[2] & kTotalLevelMask) * kTotalLevelStep;
    const int modulator =
        Wave((c.Modulator.Phase >> kPhaseToWave) + static_cast<uint32_t>(selfModulation),
             Attenuation(c.Modulator, v, kModulator, modulatorLevel, tremolo),
             (waves & kModulatorHalfSine) != 0);
    c.Feedback[1] = c.Feedback[0];
    c.Feedback[0] = static_cast<int16_t>(modulator);

    // The carrier, its phase moved by the modulator's output.
    const int volume = (s.InstrumentVolume[index] & kVolumeMask) * kVolumeStep;
    return Wave((c.Carrier.Phase >> kPhaseToWave) + static_cast<uint32_t>(modulator),
                Attenuation(c.Carrier, v, kCarrier, volume, tremolo),
                (waves & kCarrierHalfSine) != 0);
}

template <bool kRender>
int32_t StepChip(State& s) {
    if (s.Silenced) return 0;
    ++s.EnvelopeCounter;
    ++s.VibratoCounter;
    if (++s.TremoloCounter >= kTremoloSteps << kTremoloStepShift) s.TremoloCounter = 0;
    const int tremoloStep = s.TremoloCounter >> kTremoloStepShift;
    const int tremolo =
        (tremoloStep < kTremoloSteps / 2 ? tremoloStep : kTremoloSteps - 1 - tremoloStep) >>
        kTremoloDepthShift;
    const int vibratoStep = static_cast<int>(s.VibratoCounter >> kVibratoStepShift) & 7;
    int32_t sum = 0;
    for (int k = 0; k < kChannels; ++k) sum += StepChannel<kRender>(s, k, tremolo, vibratoStep);
    return sum;
}

void KeyOn(Channel& c) {
    for (Operator* op : {&c.Modulator, &c.Carrier}) op->Stage = EnvelopeStage::Damp;
    c.Feedback[0] = c.Feedback[1] = 0;
}

void KeyOff(Channel& c) {
    for (Operator* op : {&c.Modulator, &c.Carrier}) {
        if (op->Stage != EnvelopeStage::Off) op->Stage = EnvelopeStage::Release;
    }
}

}  // namespace

void SelectRegister(State& s, uint8_t address) {
    if (!s.Silenced) s.Address = address;
}

void WriteRegister(State& s, uint8_t value) {
    if (s.Silenced) return;
    const uint8_t address = s.Address;
    const int channel = address & 0x0F;
    if (address < kCustomRegisters) {
        s.Custom[address] = value;
        return;
    }
    if (channel >= kChannels) return;  // the YM2413's channels 6-8 and test registers
    switch (address & 0xF0) {
        case kFnumRegisters: s.FnumLow[channel] = value; break;
        case kControlRegisters: {
            const uint8_t was = s.Control[channel];
            s.Control[channel] = value;
            if ((value & ~was) & kKeyBit) KeyOn(s.Channels[channel]);
            if ((was & ~value) & kKeyBit) KeyOff(s.Channels[channel]);
            break;
        }
        case kInstrumentRegisters: s.InstrumentVolume[channel] = value; break;
        default: break;
    }
}

void SetSilenced(State& s, bool silenced) {
    if (silenced && !s.Silenced) {
        // Held in reset: registers and envelopes cleared, the tremolo restarted (the vibrato
        // keeps its place).
        const uint32_t vibrato = s.VibratoCounter;
        const uint32_t envelope = s.EnvelopeCounter;
        const int32_t level = s.Level;
        const uint64_t next = s.NextSampleCycle;
        s = State{};
        s.VibratoCounter = vibrato;
        s.EnvelopeCounter = envelope;
        s.Level = level;
        s.NextSampleCycle = next;
    }
    s.Silenced = silenced;
}

int32_t Step(State& s) {
    return StepChip<true>(s);
}

void RunTo(State& s, SoundOutput* output, uint64_t cycle) {
    if (output == nullptr) {
        while (s.NextSampleCycle < cycle) {
            StepChip<false>(s);
            s.NextSampleCycle += kCyclesPerSample;
        }
        return;
    }
    while (s.NextSampleCycle < cycle) {
        const int32_t level = StepChip<true>(s);
        if (level != s.Level) {
            output->AddStep(s.NextSampleCycle, static_cast<float>(level - s.Level) * kMixPerUnit);
            s.Level = level;
        }
        s.NextSampleCycle += kCyclesPerSample;
    }
}

double ToneFrequency(int fnum, int block) {
    constexpr double kSampleRate = 3579545.0 / 72;
    return kSampleRate * fnum * std::exp2(block) / (1 << 19);
}

}  // namespace vrc7_sound
