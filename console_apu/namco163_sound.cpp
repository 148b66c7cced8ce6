// The Namco 163's wave channels, one turn every 15 processor cycles (see namco163_sound.h).
#include "console_apu/namco163_sound.h"

#include "console_apu/sound_output.h"

namespace namco163 {

namespace {

constexpr int kFirstChannelAt = 0x40;
constexpr int kChannelBytes = 8;
constexpr int kCountRegister = 0x7F;
constexpr uint8_t kCountBits = 0x70;
constexpr int kCountShift = 4;
constexpr uint8_t kLengthBits = 0xFC;
constexpr uint8_t kFrequencyHighBits = 0x03;
constexpr uint8_t kVolumeBits = 0x0F;
constexpr int kSampleCentre = 8;

}  // namespace

int EnabledChannels(const uint8_t* ram) {
    return ((ram[kCountRegister] & kCountBits) >> kCountShift) + 1;
}

int StepChannel(uint8_t* ram, int channel) {
    uint8_t* r = ram + kFirstChannelAt + channel * kChannelBytes;
    const uint32_t frequency = r[0] | r[2] << 8 | (r[4] & kFrequencyHighBits) << 16;
    uint32_t phase = r[1] | r[3] << 8 | r[5] << 16;
    const uint32_t length = 256u - (r[4] & kLengthBits);
    phase = (phase + frequency) % (length << 16);
    r[1] = static_cast<uint8_t>(phase);
    r[3] = static_cast<uint8_t>(phase >> 8);
    r[5] = static_cast<uint8_t>(phase >> 16);
    const uint32_t at = ((phase >> 16) + r[6]) & 0xFF;  // in samples; wraps in the RAM
    const uint8_t byte = ram[at >> 1];
    const int sample = (at & 1) ? byte >> 4 : byte & 0x0F;
    return (sample - kSampleCentre) * (r[7] & kVolumeBits);
}

void Run(Chip& chip, uint8_t* ram, bool enabled, float scale, SoundOutput* output, uint64_t cycle) {
    while (chip.NextSlot < cycle) {
        const uint64_t at = chip.NextSlot;
        chip.NextSlot += kCyclesPerSlot;
        if (chip.Turn >= EnabledChannels(ram)) chip.Turn = 0;
        const int channel = kChannels - 1 - chip.Turn;
        ++chip.Turn;
        const float level = enabled ? static_cast<float>(StepChannel(ram, channel)) * scale : 0;
        if (level == chip.Level) continue;
        if (output != nullptr) output->AddStep(at, level - chip.Level);
        chip.Level = level;
    }
}

}  // namespace namco163
