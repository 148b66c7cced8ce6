// Mapper 21 (Konami VRC4a and VRC4c) in the console model: its banks (the band model's mapper
// 21 handler serves mapper 22's VRC2 wiring and stays with it) and the VRC interrupt counter,
// an 8-bit up counter clocked every processor cycle or, through a prescaler, once per 341/3
// cycles (a scanline's length).
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

// Where the registers live in ConsoleBoardState::Extra (character banks: ChrBanks).
constexpr int kPrg0 = 0;  // $8000 or $C000, after the swap mode
constexpr int kPrg1 = 1;  // $A000
constexpr int kSwap = 2;  // $9004 bit 1
constexpr uint8_t kSwapBit = 0x02;
constexpr uint8_t kPrgBits = 0x1F;

// IRQ control ($F004): A, the enable that acknowledging restores; E, counting enabled; M, cycle
// mode.
constexpr uint8_t kAfterAck = 0x01;
constexpr uint8_t kEnable = 0x02;
constexpr uint8_t kCycleMode = 0x04;
// The prescaler counts down by 3 each processor cycle from 341 and clocks the counter when it
// gets to 0 or below, taking 341 more: 114, 114, 113 cycles, a scanline on average.
constexpr int64_t kPrescalerReload = 341;
constexpr int64_t kPrescalerStep = 3;
constexpr uint32_t kCounterTop = 0xFF;

// Mapper 21 joins the two boards' wirings: VRC4a puts register bits 0 and 1 on A1 and A2,
// VRC4c on A6 and A7.
int RegisterIndex(uint16_t address) {
    const int low = ((address >> 1) | (address >> 6)) & 1;
    const int high = ((address >> 2) | (address >> 7)) & 1;
    return low | high << 1;
}

void MapPrg(const ConsoleBoardState& s, Machine& machine) {
    const int secondLast = machine.PrgCount * 2 - 2;
    const bool swapped = (s.Extra[kSwap] & kSwapBit) != 0;
    SwitchPrg8k(machine, 0x8000, Low8(swapped ? secondLast : s.Extra[kPrg0]));
    SwitchPrg8k(machine, 0xA000, s.Extra[kPrg1]);
    SwitchPrg8k(machine, 0xC000, Low8(swapped ? s.Extra[kPrg0] : secondLast));
    SwitchPrg8k(machine, 0xE000, Low8(secondLast + 1));
}

// Counter clocks in `cycles` processor cycles, moving the prescaler.
uint64_t ClocksIn(ConsoleBoardState& s, uint64_t cycles) {
    if (s.CounterControl & kCycleMode) return cycles;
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

void Vrc4RunTo(ConsoleBoard& board, uint64_t cycle) {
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

uint64_t Vrc4NextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || s.Irq) return kNoBoardEvent;
    const uint64_t clocks = kCounterTop + 1 - (s.CycleCounter & kCounterTop);
    if (s.CounterControl & kCycleMode) return s.CounterCycle + clocks;
    // The cycle whose step takes the prescaler to 0 or below for the last of those clocks.
    const auto needed =
        static_cast<int64_t>(s.Prescaler) + static_cast<int64_t>(clocks - 1) * kPrescalerReload;
    return s.CounterCycle + static_cast<uint64_t>((needed + kPrescalerStep - 1) / kPrescalerStep);
}

void WriteIrq(ConsoleBoardState& s, int reg, uint8_t value) {
    switch (reg) {
        case 0: s.CycleLatch = (s.CycleLatch & 0xF0) | (value & 0x0Fu); break;
        case 1: s.CycleLatch = (s.CycleLatch & 0x0F) | (value & 0x0Fu) << 4; break;
        case 2:
            s.CounterControl = value & (kAfterAck | kEnable | kCycleMode);
            s.CounterEnabled = (value & kEnable) != 0;
            s.Prescaler = kPrescalerReload;
            if (s.CounterEnabled) s.CycleCounter = s.CycleLatch;
            s.Irq = false;
            break;
        default:
            s.CounterEnabled = (s.CounterControl & kAfterAck) != 0;
            s.Irq = false;
            break;
    }
}

void Vrc4Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    const int reg = RegisterIndex(address);
    const int area = address >> 12;  // 8-F
    switch (area) {
        case 0x8:
            s.Extra[kPrg0] = value & kPrgBits;
            MapPrg(s, machine);
            break;
        case 0x9:
            if (reg < 2) {
                SetBoardMirroring(board, machine, value & 3);
            } else {
                s.Extra[kSwap] = value;
                MapPrg(s, machine);
            }
            break;
        case 0xA:
            s.Extra[kPrg1] = value & kPrgBits;
            MapPrg(s, machine);
            break;
        case 0xF: WriteIrq(s, reg, value); break;
        default: {
            // $B000-$E006: two 1 KB banks per area, each as a low half-byte and five high bits.
            const int window = (area - 0xB) * 2 + (reg >> 1);
            uint16_t& bank = s.ChrBanks[window];
            if (reg & 1) {
                bank = static_cast<uint16_t>((bank & 0x0F) | (value & 0x1F) << 4);
            } else {
                bank = static_cast<uint16_t>((bank & 0x1F0) | (value & 0x0F));
            }
            // Bank numbers above 255 (character ROM over 256 KB) wrap in the page tables.
            SwitchChr1k(machine, static_cast<uint16_t>(window * 0x400), Low8(bank));
            break;
        }
    }
}

}  // namespace

ConsoleBoard Vrc4Board() {
    ConsoleBoard board;
    board.Write = Vrc4Write;
    board.RunTo = Vrc4RunTo;
    board.NextEventCycle = Vrc4NextEventCycle;
    board.State.Prescaler = kPrescalerReload;
    board.State.Extra[kPrg1] = 1;  // the band set-up's second 8 KB until the program sets it
    return board;
}
