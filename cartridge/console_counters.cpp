// Boards whose interrupt counts processor cycles: mapper 18 (Jaleco SS88006); mapper 16's Bandai
// boards are in board_bandai.cpp, Namco 163's (mapper 19) in board_namco163.cpp. The counters are
// not stepped: RunTo moves them over any number of cycles at once, and NextEventCycle names the
// cycle whose catch-up raises the interrupt. The tick of a cycle is counted in the catch-up to any
// later cycle, so a write at cycle w sees the ticks before w, and the tick of cycle w already
// follows the write.
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "cartridge/mapper_handlers.h"
#include "machine/machine.h"

namespace {

// --- Mapper 18: a down counter of 4, 8, 12 or 16 bits; the interrupt as it wraps ---------------

// Where the bank registers live in ConsoleBoardState::Extra: program banks for $8000, $A000,
// $C000, then the eight 1 KB character banks.
constexpr int kJalecoPrg = 0;
constexpr int kJalecoChr = 3;
constexpr uint8_t kJalecoPrgHighBits = 0x03;  // program bank numbers have six bits
constexpr uint8_t kJalecoEnable = 0x01;

// $F001 bits 1-3: how many low bits count; the bits above hold still.
uint32_t JalecoCountingBits(uint8_t control) {
    if (control & 0x08) return 0x000F;
    if (control & 0x04) return 0x00FF;
    if (control & 0x02) return 0x0FFF;
    return 0xFFFF;
}

void JalecoRunTo(ConsoleBoard& board, uint64_t cycle) {
    ConsoleBoardState& s = board.State;
    const uint64_t ticks = TakeCycles(s, cycle);
    if (ticks == 0) return;
    const uint32_t mask = JalecoCountingBits(s.CounterControl);
    const uint64_t period = mask + 1ull;
    const uint32_t counting = s.CycleCounter & mask;
    if (ticks > counting) s.Irq = true;  // the counting bits wrapped from 0
    const auto left = static_cast<uint32_t>((counting + period - ticks % period) % period);
    s.CycleCounter = (s.CycleCounter & ~mask) | left;
}

uint64_t JalecoNextEventCycle(const ConsoleBoard& board) {
    const ConsoleBoardState& s = board.State;
    if (!s.CounterEnabled || s.Irq) return kNoBoardEvent;
    return s.CounterCycle + (s.CycleCounter & JalecoCountingBits(s.CounterControl)) + 1;
}

// The chip sees A0-A1 and A12-A14 and four data bits: each byte register is two addresses, the
// low half-byte at the even one.
void SetHalf(uint8_t& reg, uint16_t address, uint8_t value, uint8_t highBits) {
    if (address & 1) {
        reg = static_cast<uint8_t>((reg & 0x0F) | (value & highBits) << 4);
    } else {
        reg = static_cast<uint8_t>((reg & 0xF0) | (value & 0x0F));
    }
}

void JalecoWrite(ConsoleBoard& board, Machine& machine, uint16_t address, uint8_t value, uint64_t) {
    ConsoleBoardState& s = board.State;
    const auto reg = static_cast<uint16_t>(address & 0xF003);
    const int pair = (reg >> 1) & 1;  // $xxx0-1 or $xxx2-3
    if (reg < 0xA000) {
        const int index = ((reg >> 12) - 8) * 2 + pair;
        if (index > 2) return;  // $9002: program RAM enable (the RAM is always there)
        SetHalf(s.Extra[kJalecoPrg + index], reg, value, kJalecoPrgHighBits);
        SwitchPrg8k(machine, static_cast<uint16_t>(0x8000 + index * 0x2000),
                    s.Extra[kJalecoPrg + index]);
    } else if (reg < 0xE000) {
        const int index = ((reg >> 12) - 0xA) * 2 + pair;
        SetHalf(s.Extra[kJalecoChr + index], reg, value, 0x0F);
        SwitchChr1k(machine, static_cast<uint16_t>(index * 0x400), s.Extra[kJalecoChr + index]);
    } else if (reg < 0xF000) {
        const int shift = (reg & 3) * 4;  // $E000-$E003: the reload value, low half-byte first
        s.CycleLatch = (s.CycleLatch & ~(0xFu << shift)) | (value & 0x0Fu) << shift;
    } else {
        switch (reg) {
            case 0xF000:
                s.CycleCounter = s.CycleLatch;
                s.Irq = false;
                break;
            case 0xF001:
                s.CounterControl = value & 0x0F;
                s.CounterEnabled = (value & kJalecoEnable) != 0;
                s.Irq = false;
                break;
            case 0xF002: {
                // 0 horizontal, 1 vertical, then the two one-screen pages.
                const int mode = value & 3;
                SetBoardMirroring(board, machine, mode < 2 ? mode ^ 1 : mode);
                break;
            }
            default: break;  // $F003: the speech chip
        }
    }
}

}  // namespace

ConsoleBoard JalecoBoard() {
    ConsoleBoard board;
    board.Write = JalecoWrite;
    board.RunTo = JalecoRunTo;
    board.NextEventCycle = JalecoNextEventCycle;
    return board;
}
