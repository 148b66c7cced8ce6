// The 2A03's volume envelope (its pulses and noise channel, and MMC5's pulses, which copy them):
// a 4-bit level that decays by one every (period + 1) clocks, restarts at 15 after a write to
// the channel's fourth register, and loops when the length counter's halt bit is set.
#pragma once

#include <cstdint>

#include "console_apu/sound_unit_bits.h"
#include "console_apu/tone_state.h"

// The volume a channel's first register gives: constant, or the envelope's level.
inline uint8_t EnvelopeVolume(uint8_t reg, const EnvelopeState& envelope) {
    using namespace sound_bits;
    // (Masked: a loaded state's level indexes the mixer's tables.)
    return (reg & kConstantVolume) ? (reg & kVolumeMask) : (envelope.Level & kVolumeMask);
}

// One clock of the envelope (a quarter frame for the 2A03) under the channel's first register.
inline void ClockEnvelope(EnvelopeState& envelope, uint8_t reg) {
    using namespace sound_bits;
    if (envelope.Start) {
        envelope.Start = false;
        envelope.Level = 15;
        envelope.Divider = reg & kVolumeMask;
    } else if (envelope.Divider == 0) {
        envelope.Divider = reg & kVolumeMask;
        if (envelope.Level != 0) {
            --envelope.Level;
        } else if (reg & kHaltBit) {
            envelope.Level = 15;  // the halt bit is also the envelope's loop
        }
    } else {
        --envelope.Divider;
    }
}
