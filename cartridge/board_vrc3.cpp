// Konami VRC3 (mapper 73): a 16 KB program bank at $8000 and the last 16 KB at $C000, 8 KB of
// character RAM, the console's 8 KB of RAM at $6000, mirroring fixed by the board (the header's
// bit), and a counter of processor cycles:
//   $8000-$BFFF  the counter's latch, a half-byte per area ($8000: bits 0-3 ... $B000: 12-15)
//   $C000        control: bit 0 A (the enable an acknowledge restores), bit 1 E (counting; a
//                write with it set loads the latch into the counter), bit 2 M (8-bit counter);
//                any write acknowledges the interrupt
//   $D000        acknowledge: the interrupt falls and E takes A's value
//   $F000        program bank at $8000 (bits 0-2)
// The counter counts up every cycle while E is set; as it wraps from $FFFF it takes the latch
// and raises the interrupt. In 8-bit mode only its low byte counts and wraps (from $FF), taking
// the latch's low byte; the high byte holds still.
// The counter is not stepped: RunTo moves it over any number of cycles at once, and
// NextEventCycle names the cycle whose catch-up raises the interrupt. As with the other cycle
// counters (console_counters.cpp), a write at cycle w sees the ticks before w.
#include "cartridge/board_konami.h"
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"

namespace {

constexpr uint8_t kAfterAck = 0x01;
constexpr uint8_t kEnable = 0x02;
constexpr uint8_t kEightBit = 0x04;
constexpr uint8_t kPrgBits = 0x07;

uint32_t CountingBits(const ConsoleBoardState& s) {
    return (s.CounterControl & kEightBit) != 0 ? 0x00FF : 0xFFFF;
}

void Vrc3RunTo(ConsoleBoard& board, uint64_t cycle) {
    ConsoleBoardState& s = board.State;
    const uint64_t ticks = TakeCycles(s, cycle);
    if (ticks == 0) return;
    const uint32_t mask = CountingBits(s);
    const uint32_t counting = s.CycleCounter & mask;
    const uint64_t toWrap = mask + 1ull - counting;
    uint32_t next;
    if (ticks < toWrap) {
        next = counting + static_cast<uint32_t>(ticks);
    } else {
        // Each wrap loads the latch and raises the interrupt.
        s.Irq = true;
        const uint32_t latch = s.CycleLatch & mask;
        const uint64_t period = mask + 1ull - latch;
        next = latch + static_cast<uint32_t>((ticks - toWrap) % period);
    }
    s.CycleCounter = (s.CycleCounter & ~mask) | next;
}

uint64_t Vrc3NextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || s.Irq) return kNoBoardEvent;
    const uint32_t mask = CountingBits(s);
    return s.CounterCycle + (mask + 1ull - (s.CycleCounter & mask));
}

void Vrc3Write(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    const int area = address >> 12;
    if (area < 0xC) {
        const int shift = (area - 0x8) * 4;
        s.CycleLatch = (s.CycleLatch & ~(0xFu << shift)) | (value & 0x0Fu) << shift;
        return;
    }
    switch (area) {
        case 0xC:
            s.CounterControl = value & (kAfterAck | kEnable | kEightBit);
            s.CounterEnabled = (value & kEnable) != 0;
            if (s.CounterEnabled) s.CycleCounter = s.CycleLatch & 0xFFFF;
            s.Irq = false;
            break;
        case 0xD:
            s.CounterEnabled = (s.CounterControl & kAfterAck) != 0;
            s.CounterControl = static_cast<uint8_t>((s.CounterControl & ~kEnable) |
                                                    (s.CounterEnabled ? kEnable : 0));
            s.Irq = false;
            break;
        case 0xF: SwitchPrg16k(machine, 0x8000, value & kPrgBits); break;
        default: break;
    }
}

}  // namespace

void Vrc3Setup(Machine& machine) {
    DefaultMap(machine);
    // Every write goes to the console model's board.
    machine.Mapper.MapperWrite = IgnoreMapperWrites;
}

ConsoleBoard Vrc3Board(const Machine&) {
    ConsoleBoard board;
    board.Write = Vrc3Write;
    board.RunTo = Vrc3RunTo;
    board.NextEventCycle = Vrc3NextEventCycle;
    return board;
}
