// Konami VRC6's sound (the chip on mappers 24 and 26): two pulses with eight duties, a 4-bit
// volume and a "digitised" mode that holds the volume, and a sawtooth made by an accumulator that
// adds its rate every second clock and clears after seven additions; a register that halts all
// three or runs them 16 or 256 times faster.
//
// Registers by channel (pulse 1 at $9000, pulse 2 at $A000, the sawtooth at $B000; the board
// decodes the address):
//   pulse  +0  MDDD VVVV  mode (volume held), duty (D + 1 of 16 steps), volume
//   saw    +0  ..AA AAAA  the accumulator's rate
//          +1  period bits 0-7
//          +2  E... PPPP  enable, period bits 8-11; clearing E restarts the channel's sequence
//   $9003      .... .ABH  256x frequency (wins over B), 16x frequency, halt (wins over both)
//
// The chip keeps a trivially copyable record (it lives in the board's state) and runs from
// timer expiry to timer expiry, not cycle by cycle. Its DAC is linear and its polarity the
// opposite of the 2A03's: a pulse at volume 15 moves the output as far as a 2A03 pulse at 15,
// downwards.
#pragma once

#include <cstdint>

#include "console_apu/sound_output.h"

struct Vrc6Channel {
    uint8_t Control;  // pulse: mode, duty, volume; sawtooth: rate
    uint16_t Period;  // 12 bits
    bool Enabled;
    uint8_t Step;         // pulse: 15 down to 0; sawtooth: 0 to 13
    uint8_t Accumulator;  // sawtooth only
    uint64_t NextClock;   // the cycle of the timer's next expiry (while it runs)
    uint32_t Left;        // cycles to that expiry, kept while the timer stands still
};

struct Vrc6Sound {
    Vrc6Channel Channel[3];  // pulse 1, pulse 2, sawtooth
    uint8_t Frequency;       // $9003
    uint64_t Cycle;          // the channels have run up to here
    int16_t EmittedSum;      // the DAC input the output last heard
};

inline constexpr int kVrc6Pulse1 = 0;
inline constexpr int kVrc6Pulse2 = 1;
inline constexpr int kVrc6Saw = 2;

// Power-on: every channel off, the timers standing.
Vrc6Sound Vrc6SoundPowerOn();
// A write to register `reg` (0-2) of `channel`, at the cycle the chip has been run to.
void Vrc6SoundWrite(Vrc6Sound& sound, int channel, int reg, uint8_t value);
// A write to $9003.
void Vrc6SoundWriteFrequency(Vrc6Sound& sound, uint8_t value);
// Runs the channels up to `cycle` (before it), adding each change of the level to `output`
// (null: keeping time only).
void Vrc6SoundRun(Vrc6Sound& sound, SoundOutput* output, uint64_t cycle);
// The DAC's input: both pulses' levels and the accumulator's top five bits (0-61).
int Vrc6SoundSum(const Vrc6Sound& sound);
// The chip's output in mixer units (negative: the chip's polarity).
float Vrc6SoundLevel(const Vrc6Sound& sound);
