// MMC5's sound (mapper 5): two pulses like the 2A03's without the sweep, whose envelopes and
// length counters a timer of the chip's own clocks at about 240 Hz (every 7457 processor
// cycles: twice the 2A03's rate for the length counters), and an 8-bit PCM level.
//   $5000/$5004  DDLC VVVV  duty, length halt (envelope loop), constant volume, volume/period
//   $5001/$5005  (no sweep: ignored)
//   $5002/$5006  period bits 0-7
//   $5003/$5007  LLLL LHHH  length index, period bits 8-10; restarts the duty and the envelope
//   $5010        I... ...M  PCM interrupt enable, mode (1: read mode, not modelled here)
//   $5011        PCM level (write mode; a write of 0 is ignored)
//   $5015        .... ..21  length counters enabled (write); running (read)
// Periods below 8 do not mute a pulse. The output is the 2A03's at the same settings (the pulses
// through the same mixing, a PCM level as loud as the sample channel's same level, so up to twice
// its loudest), with the polarity reversed.
//
// PCM read mode (the level taken from reads of $8000-$BFFF, a 0 raising the interrupt) is not
// modelled: $5011 writes are then ignored and the level holds.
#pragma once

#include <cstdint>

#include "console_apu/sound_output.h"
#include "console_apu/tone_state.h"

struct Mmc5Pulse {
    uint8_t Control;  // $5000
    uint16_t Period;  // 11 bits
    uint8_t Length;
    uint8_t Step;  // the duty sequencer's position (low three bits)
    EnvelopeState Envelope;
    uint64_t NextClock;  // the timer's next expiry
};

struct Mmc5Sound {
    Mmc5Pulse Pulse[2];
    uint8_t Enabled;          // $5015 bits 0-1
    uint8_t PcmMode;          // $5010
    uint8_t Pcm;              // $5011
    uint64_t Cycle;           // the channels have run up to here
    uint64_t NextFrameClock;  // the 240 Hz timer's next tick
    float Emitted;            // the level last given to the output
};

// Processor cycles between the chip's envelope and length clocks.
inline constexpr uint64_t kMmc5FramePeriod = 7457;

Mmc5Sound Mmc5SoundPowerOn();
// A write to $5000-$5015 (other addresses are ignored), at the cycle the chip has been run to.
void Mmc5SoundWrite(Mmc5Sound& sound, uint16_t address, uint8_t value);
// A read of $5010 or $5015; other addresses answer `openBus`.
uint8_t Mmc5SoundRead(const Mmc5Sound& sound, uint16_t address, uint8_t openBus);
// Runs the channels up to `cycle` (before it), adding each change of the level to `output`
// (null: keeping time only).
void Mmc5SoundRun(Mmc5Sound& sound, SoundOutput* output, uint64_t cycle);
// A pulse's level (0-15) and the chip's output in mixer units (negative: its polarity).
int Mmc5PulseLevel(const Mmc5Pulse& pulse);
float Mmc5SoundLevel(const Mmc5Sound& sound);
