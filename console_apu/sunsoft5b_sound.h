// The Sunsoft 5B's sound (a YM2149F with its clock halved): three square-wave tones, one noise
// generator and one envelope generator that the three channels share, through a logarithmic
// DAC of 1.5 dB a step. Registers: $C000-$DFFF selects one of sixteen, $E000-$FFFF writes it.
//
// Everything counts in ticks of 16 processor cycles. A tone's counter counts ticks up to its
// 12-bit period (0 counts as 1) and flips the square; the noise generator steps its 17-bit
// shift register every two ticks times its 5-bit period; the envelope takes one of its 32 steps
// every 16-bit period of ticks. The chip is not stepped per tick: Sunsoft5bRun moves every
// generator over any number of ticks at once and stops only where an audible output changes.
#pragma once

#include <cstdint>
#include <type_traits>

class SoundOutput;

struct Sunsoft5bSound {
    uint8_t Registers[16];
    uint8_t Select;           // the last $C000 write: register and the write-disable nibble
    uint8_t Phase;            // processor cycles since the last tick (0-15)
    uint16_t ToneCount[3];    // ticks counted towards each tone's flip
    uint8_t ToneHigh[3];      // each square's state
    uint16_t NoiseCount;      // ticks counted towards the next noise step
    uint32_t Noise;           // the shift register; its bit 0 is the noise output
    uint16_t EnvelopeCount;   // ticks counted towards the next envelope step
    uint8_t EnvelopeStep;     // 0-31 within the ramp
    uint8_t EnvelopeRising;   // the ramp under way goes up
    uint8_t EnvelopeHolding;  // the shape has ended: EnvelopeHeld stays
    uint8_t EnvelopeHeld;
    uint64_t Cycle;  // the processor cycle the chip has been run to
    float Level;     // the output last handed to the sound output, in mixer units
};
static_assert(std::is_trivially_copyable_v<Sunsoft5bSound>);

// Power-on: registers zero, the noise register seeded.
void Sunsoft5bReset(Sunsoft5bSound& chip, uint64_t cycle);
// The board's two ports: $C000-$DFFF and $E000-$FFFF (the write is lost while the select
// value's upper four bits are not zero).
void Sunsoft5bSelect(Sunsoft5bSound& chip, uint8_t value);
void Sunsoft5bWrite(Sunsoft5bSound& chip, uint8_t value);
// Runs the chip to processor cycle `cycle`, adding each change of its output to `output` (when
// not null). A register write's effect goes out at the cycle the chip had been run to.
void Sunsoft5bRun(Sunsoft5bSound& chip, SoundOutput* output, uint64_t cycle);

// For tests: a channel's 5-bit level (the envelope's or the volume register's), whether its
// tone/noise gate is open, and the DAC's output for a 5-bit level, in mixer units.
int Sunsoft5bChannelLevel(const Sunsoft5bSound& chip, int channel);
bool Sunsoft5bChannelOpen(const Sunsoft5bSound& chip, int channel);
float Sunsoft5bAmplitude(int level);
// The chip's output now, in mixer units.
float Sunsoft5bOutput(const Sunsoft5bSound& chip);
