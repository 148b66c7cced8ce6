// Konami's VRC interrupt counter, shared by VRC4, VRC6 and VRC7: an 8-bit up counter clocked
// every processor cycle (cycle mode) or, through a prescaler, once per 341/3 cycles (a
// scanline's length). When it wraps from $FF it reloads the latch and raises the interrupt.
// It keeps its state in ConsoleBoardState's counter fields (CycleCounter, CycleLatch,
// Prescaler, CounterControl, CounterEnabled, CounterCycle) and drives State.Irq.
#pragma once

#include <cstdint>

#include "console/console_board.h"

// Control register bits: A, the enable that acknowledging restores; E, counting enabled; M,
// cycle mode.
inline constexpr uint8_t kVrcIrqAfterAck = 0x01;
inline constexpr uint8_t kVrcIrqEnable = 0x02;
inline constexpr uint8_t kVrcIrqCycleMode = 0x04;

// The power-on state (the prescaler full).
void VrcIrqPowerOn(ConsoleBoardState& s);
void VrcIrqWriteLatch(ConsoleBoardState& s, uint8_t value);
// The control register: the prescaler restarts, the counter takes the latch when enabled, and
// the interrupt is acknowledged.
void VrcIrqWriteControl(ConsoleBoardState& s, uint8_t value);
// The acknowledge register: the interrupt falls and counting takes bit A's choice.
void VrcIrqAcknowledge(ConsoleBoardState& s);

// Board hooks (ConsoleBoard::RunTo and NextEventCycle) for boards whose only counter this is.
void VrcIrqRunTo(ConsoleBoard& board, uint64_t cycle);
uint64_t VrcIrqNextEventCycle(const ConsoleBoard& board);
