// Everything the console model's processor keeps between two bus cycles, as one trivially
// copyable block (a save state copies it whole), and the hardware constants it works with.
#pragma once

#include <cstdint>
#include <type_traits>

struct ConsoleCpuState {
    uint16_t PC = 0;
    uint8_t A = 0, X = 0, Y = 0, S = 0, P = 0;
    bool Halted = false;     // a halting opcode ran; only Reset() clears it
    uint8_t HaltOpcode = 0;  // which one
    // Interrupt machinery, updated after every bus cycle.
    bool NmiLineBefore = false;  // the NMI line's level after the previous cycle (edge detector)
    bool NmiPending = false;     // a rise was seen; cleared when the NMI vector is taken
    bool PollLast = false;       // poll result of the cycle just run
    bool PollPrevious = false;   // poll result of the cycle before it
    bool InterruptDue = false;   // the last instruction's poll found one: Step runs the sequence
};
static_assert(std::is_trivially_copyable_v<ConsoleCpuState>);

namespace console_cpu {

// Status bits of P. Bit 5 reads as 1 always; B exists only in the byte that PHP and BRK push.
inline constexpr uint8_t kFlagC = 0x01;
inline constexpr uint8_t kFlagZ = 0x02;
inline constexpr uint8_t kFlagI = 0x04;
inline constexpr uint8_t kFlagD = 0x08;
inline constexpr uint8_t kFlagB = 0x10;
inline constexpr uint8_t kFlag5 = 0x20;
inline constexpr uint8_t kFlagV = 0x40;
inline constexpr uint8_t kFlagN = 0x80;

inline constexpr uint16_t kNmiVector = 0xFFFA;
inline constexpr uint16_t kResetVector = 0xFFFC;
inline constexpr uint16_t kIrqVector = 0xFFFE;
inline constexpr uint16_t kStackPage = 0x0100;
// A halted processor keeps reading this address, one cycle at a time.
inline constexpr uint16_t kHaltedReadAddress = 0xFFFF;

// Registers at power-up, before the reset sequence (which leaves S at $FD).
inline constexpr uint8_t kPowerOnP = 0x34;
inline constexpr uint8_t kPowerOnS = 0x00;

}  // namespace console_cpu
