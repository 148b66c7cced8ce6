// The FM synthesizer of Konami's VRC7 (a cut-down YM2413): six channels of two operators each,
// a modulator whose sine shifts the carrier's phase, and the carrier heard.
//
// The chip takes a register number at one port and its value at the other:
//   $00-$07  the custom instrument (instrument 0), one byte per pair of modulator/carrier fields:
//            $00/$01 tremolo, vibrato, sustained envelope, key-scaled rate, multiplier
//            $02     modulator key-scaled level (bits 6-7) and its total level (bits 0-5)
//            $03     carrier key-scaled level (6-7), carrier half sine (4), modulator half sine
//                    (3), feedback (0-2)
//            $04/$05 attack rate (4-7), decay rate (0-3)
//            $06/$07 sustain level (4-7), release rate (0-3)
//   $10-$15  a channel's F-number, low 8 bits
//   $20-$25  a channel's sustain (bit 5), key (4), block (1-3) and F-number bit 8 (0)
//   $30-$35  a channel's instrument (4-7) and volume attenuation (0-3, 3 dB a step)
// Instruments 1-15 are fixed in the chip (the table in vrc7_sound.cpp, as read out of the chip).
//
// The chip makes one output sample per 72 clocks of its 3.58 MHz crystal (about 49.7 kHz),
// which is 36 NTSC processor cycles. Each sample it steps every operator's phase and envelope
// and computes the waveforms the way the chip does: a log-sine table, the attenuations added in
// the log domain, then an exponential table. The state is plain bytes (no pointers) so that a
// board keeps it in its save-state record; derived values are recomputed from the registers.
#pragma once

#include <cstdint>
#include <type_traits>

#include "console_apu/sound_output.h"

namespace vrc7_sound {

inline constexpr int kChannels = 6;
inline constexpr int kCustomRegisters = 8;
inline constexpr uint64_t kCyclesPerSample = 36;  // 72 chip clocks, two per processor cycle
inline constexpr uint8_t kSilentLevel = 127;      // envelope attenuation: 0.375 dB a step

// Mixer units per unit of the chip's output (a carrier swings within +-2048): one channel's
// loudest sine swings as far as one 2A03 pulse channel at full volume.
inline constexpr float kMixPerUnit = 0.1494f / 4096;

enum class EnvelopeStage : uint8_t { Off, Damp, Attack, Decay, Sustain, Release };

struct Operator {
    uint32_t Phase = 0;  // 19 bits: one waveform cycle
    uint8_t Level = kSilentLevel;
    EnvelopeStage Stage = EnvelopeStage::Off;
};

struct Channel {
    Operator Modulator;
    Operator Carrier;
    int16_t Feedback[2] = {};  // the modulator's last two outputs
};

struct State {
    uint8_t Custom[kCustomRegisters] = {};
    uint8_t FnumLow[kChannels] = {};
    uint8_t Control[kChannels] = {};           // $20-$25
    uint8_t InstrumentVolume[kChannels] = {};  // $30-$35
    uint8_t Address = 0;                       // the register the next value goes to
    bool Silenced = false;                     // the board holds the chip in reset
    Channel Channels[kChannels];
    uint32_t EnvelopeCounter = 0;  // counts samples: paces the envelopes
    uint32_t VibratoCounter = 0;
    uint16_t TremoloCounter = 0;
    int32_t Level = 0;             // the output last emitted, in chip units
    uint64_t NextSampleCycle = 0;  // the processor cycle of the next output sample
};
static_assert(std::is_trivially_copyable_v<State>);

// Register port and data port.
void SelectRegister(State& s, uint8_t address);
void WriteRegister(State& s, uint8_t value);
// Holds the chip in reset (the board's silence bit): registers and envelopes cleared, the
// tremolo restarted, writes ignored and the output silent until released.
void SetSilenced(State& s, bool silenced);

// One output sample: every channel stepped, their carriers summed (chip units).
int32_t Step(State& s);
// Steps the chip up to processor cycle `cycle`, adding each change of its output to `output`
// (null: only the phases and envelopes move, nothing is heard).
void RunTo(State& s, SoundOutput* output, uint64_t cycle);

// Frequency in hertz a channel plays with multiplier 1 (for tests and tools).
double ToneFrequency(int fnum, int block);

}  // namespace vrc7_sound
