#include "cartridge/vrc_irq.h"

#include "cartridge/console_board_kinds.h"

namespace {

// The prescaler counts down by 3 each processor cycle from 341 and clocks the counter when it
// gets to 0 or below, taking 341 more: 114, 114, 113 cycles, a scanline on average.
constexpr int64_t kPrescalerReload = 341;
constexpr int64_t kPrescalerStep = 3;
constexpr uint32_t kCounterTop = 0xFF;

// Counter clocks in `cycles` processor cycles, moving the prescaler.
uint64_t ClocksIn(ConsoleBoardState& s, uint64_t cycles) {
    if (s.CounterControl & kVrcIrqCycleMode) return cycles;
    const auto prescaler = static_cast<int64_t>(s.Prescaler);
    const auto taken = static_cast<int64_t>(cycles) * kPrescalerStep;
    if (taken < prescaler) {
        s.Prescaler = static_cast<uint32_t>(prescaler - taken);
        return 0;
    }
    const int64_t clocks = (taken - prescaler) / kPrescalerReload + 1;
    s.Prescaler = static_cast<uint32_t>(prescaler - taken + clocks * kPrescalerReload);
    return static_cast<uint64_t>(clocks);
}

}  // namespace

void VrcIrqPowerOn(ConsoleBoardState& s) {
    s.Prescaler = kPrescalerReload;
}

void VrcIrqWriteLatch(ConsoleBoardState& s, uint8_t value) {
    s.CycleLatch = value;
}

void VrcIrqWriteControl(ConsoleBoardState& s, uint8_t value) {
    s.CounterControl = value & (kVrcIrqAfterAck | kVrcIrqEnable | kVrcIrqCycleMode);
    s.CounterEnabled = (value & kVrcIrqEnable) != 0;
    s.Prescaler = kPrescalerReload;
    if (s.CounterEnabled) s.CycleCounter = s.CycleLatch;
    s.Irq = false;
}

void VrcIrqAcknowledge(ConsoleBoardState& s) {
    s.CounterEnabled = (s.CounterControl & kVrcIrqAfterAck) != 0;
    s.Irq = false;
}

void VrcIrqRunTo(ConsoleBoard& board, uint64_t cycle) {
    ConsoleBoardState& s = board.State;
    if (cycle <= s.CounterCycle) return;
    const uint64_t cycles = cycle - s.CounterCycle;
    s.CounterCycle = cycle;
    if (!s.CounterEnabled) return;  // neither the prescaler nor the counter runs
    const uint64_t clocks = ClocksIn(s, cycles);
    const uint32_t counter = s.CycleCounter & kCounterTop;
    const uint64_t toWrap = kCounterTop + 1 - counter;  // clocks until $FF wraps
    if (clocks < toWrap) {
        s.CycleCounter = counter + static_cast<uint32_t>(clocks);
        return;
    }
    // Each wrap reloads the latch and raises the interrupt.
    s.Irq = true;
    const uint32_t latch = s.CycleLatch & kCounterTop;
    const uint64_t period = kCounterTop + 1 - latch;
    s.CycleCounter = latch + static_cast<uint32_t>((clocks - toWrap) % period);
}

uint64_t VrcIrqNextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || s.Irq) return kNoBoardEvent;
    const uint64_t clocks = kCounterTop + 1 - (s.CycleCounter & kCounterTop);
    if (s.CounterControl & kVrcIrqCycleMode) return s.CounterCycle + clocks;
    // The cycle whose step takes the prescaler to 0 or below for the last of those clocks.
    const auto needed =
        static_cast<int64_t>(s.Prescaler) + static_cast<int64_t>(clocks - 1) * kPrescalerReload;
    return s.CounterCycle + static_cast<uint64_t>((needed + kPrescalerStep - 1) / kPrescalerStep);
}
