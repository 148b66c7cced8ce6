// The Namco 163's channels taking turns: one channel stepped every 15 cycles, so with n enabled
// channels each is stepped every 15n cycles, and the output is the channel whose turn it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console_apu/namco163_sound.h"

namespace {

constexpr int kChannelAt = 0x40;

// Channel c: frequency `frequency`, a 256-sample wave, a constant sample `sample` (all of the
// wave at address 0 holds it, so only the volume and sample matter), volume `volume`.
void SetChannel(uint8_t* ram, int c, uint32_t frequency, int volume) {
    uint8_t* r = ram + kChannelAt + 8 * c;
    r[0] = static_cast<uint8_t>(frequency);
    r[2] = static_cast<uint8_t>(frequency >> 8);
    r[4] = static_cast<uint8_t>((frequency >> 16) & 3);  // length 256
    r[6] = 0;
    r[7] = static_cast<uint8_t>((r[7] & 0xF0) | volume);
}

uint32_t Phase(const uint8_t* ram, int c) {
    const uint8_t* r = ram + kChannelAt + 8 * c;
    return r[1] | r[3] << 8 | r[5] << 16;
}

void SetEnabled(uint8_t* ram, int count) {
    ram[0x7F] = static_cast<uint8_t>((ram[0x7F] & 0x0F) | (count - 1) << 4);
}

TEST(Namco163Sound, EachChannelIsSteppedOnceEveryFifteenCyclesPerEnabledChannel) {
    for (const int enabled : {1, 4, 8}) {
        uint8_t ram[namco163::kRamSize] = {};
        SetEnabled(ram, enabled);
        for (int c = 8 - enabled; c < 8; ++c) SetChannel(ram, c, 0x100, 15);
        namco163::Chip chip;
        const uint64_t turns = 15 * 8 * 10;  // a whole number of rounds for 1, 4 and 8
        namco163::Run(chip, ram, true, 1, nullptr, turns * namco163::kCyclesPerSlot);
        for (int c = 8 - enabled; c < 8; ++c) {
            EXPECT_EQ(Phase(ram, c), 0x100u * (turns / enabled)) << enabled << " ch " << c;
        }
        // The channels not enabled keep still.
        if (enabled < 8) {
            EXPECT_EQ(Phase(ram, 0), 0u);
        }
    }
}

TEST(Namco163Sound, OutputSwitchesToTheChannelWhoseTurnItIs) {
    uint8_t ram[namco163::kRamSize] = {};
    for (int i = 0; i < 0x40; ++i) ram[i] = 0xFF;  // every sample 15: the DAC gives 7 * volume
    SetEnabled(ram, 2);
    SetChannel(ram, 7, 0, 3);
    SetChannel(ram, 6, 0, 9);
    SetEnabled(ram, 2);
    namco163::Chip chip;
    std::vector<float> levels;
    for (uint64_t cycle = 1; cycle <= 6 * namco163::kCyclesPerSlot; cycle += 15) {
        namco163::Run(chip, ram, true, 1, nullptr, cycle);
        levels.push_back(chip.Level);
    }
    // Channel 7 first, then 6, in turn, each held for its 15 cycles.
    EXPECT_EQ(levels, (std::vector<float>{21, 63, 21, 63, 21, 63}));

    // One channel: it holds the DAC.
    SetEnabled(ram, 1);
    namco163::Run(chip, ram, true, 1, nullptr, 12 * namco163::kCyclesPerSlot + 1);
    EXPECT_EQ(chip.Level, 21);
    // The board's sound-off bit silences it.
    namco163::Run(chip, ram, false, 1, nullptr, 14 * namco163::kCyclesPerSlot + 1);
    EXPECT_EQ(chip.Level, 0);
}

TEST(Namco163Sound, WaveLengthAndAddressSelectTheSamples) {
    uint8_t ram[namco163::kRamSize] = {};
    // A 4-sample wave at sample address 8 (byte 4): 1, 2, 3, 4 (low half first).
    ram[4] = 0x21;
    ram[5] = 0x43;
    uint8_t* r = ram + kChannelAt + 8 * 7;
    r[0] = 0x00;
    r[2] = 0x00;
    r[4] = static_cast<uint8_t>((256 - 4) | 1);  // length 4, frequency $10000: a sample a step
    r[6] = 8;
    r[7] = 1;
    std::vector<int> out;
    for (int k = 0; k < 6; ++k) out.push_back(namco163::StepChannel(ram, 7) + 8);
    EXPECT_EQ(out, (std::vector<int>{2, 3, 4, 1, 2, 3}));
}

}  // namespace
