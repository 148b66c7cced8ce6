// The Namco 163's wave channels. The chip has one adder and one DAC: every 15 processor cycles
// it steps one channel (its phase by its frequency, within its wave's length) and puts that
// channel's sample times its volume on the DAC, which holds it for the 15 cycles. The channels
// take turns, the last (7) first, down to 8 - n with n enabled channels ($7F bits 4-6, plus
// one): with more channels each one is stepped less often, and the output switches between
// them, the chip's audible whine at 1789773 / 15 / n Hz.
//
// The channels' registers live in the chip's 128 bytes of RAM, 8 a channel from $40 (channel
// c at $40 + 8c):
//   +0, +2, +4 bits 0-1   frequency (18 bits)     +1, +3, +5   phase (24 bits: 16.16 in samples)
//   +4 bits 2-7           length: 256 - (value & $FC) samples
//   +6                    address of the wave's first sample (4-bit samples, low half first)
//   +7 bits 0-3           volume; $7F bits 4-6: enabled channels - 1
#pragma once

#include <cstdint>

class SoundOutput;

namespace namco163 {

inline constexpr int kRamSize = 128;
inline constexpr uint64_t kCyclesPerSlot = 15;
inline constexpr int kChannels = 8;

// The chip's state beside its RAM, in the board's own record (saved with states).
struct Chip {
    uint64_t NextSlot = 0;  // the processor cycle at which the next channel's turn starts
    uint8_t Turn = 0;       // turns taken since the last channel 7 (0: channel 7 is next)
    float Level = 0;        // what the DAC puts out now, in mixer units
};

// Enabled channels (1-8), as $7F says.
int EnabledChannels(const uint8_t* ram);

// Steps one channel as its turn does: its phase in RAM moves on; returns its DAC value,
// (sample - 8) * volume.
int StepChannel(uint8_t* ram, int channel);

// Runs the turns that start before `cycle`. `scale`: mixer units per DAC unit; `enabled`: the
// board lets the chip play ($E000 bit 6 clear; while it is set the DAC is silent and nothing
// steps). Each change of the DAC's level goes to `output` (null: the chip only keeps time).
void Run(Chip& chip, uint8_t* ram, bool enabled, float scale, SoundOutput* output, uint64_t cycle);

}  // namespace namco163
