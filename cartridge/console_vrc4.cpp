// Mapper 21 (Konami VRC4a and VRC4c) in the console model: its banks (the band model's mapper
// 21 handler serves mapper 22's VRC2 wiring and stays with it) and the VRC interrupt counter
// (cartridge/vrc_irq.h).
#include "cartridge/console_board_kinds.h"
#include "cartridge/mapper.h"
#include "cartridge/vrc_irq.h"
#include "machine/machine.h"

namespace {

// Where the registers live in ConsoleBoardState::Extra (character banks: ChrBanks).
constexpr int kPrg0 = 0;  // $8000 or $C000, after the swap mode
constexpr int kPrg1 = 1;  // $A000
constexpr int kSwap = 2;  // $9004 bit 1
constexpr uint8_t kSwapBit = 0x02;
constexpr uint8_t kPrgBits = 0x1F;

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

// $F000-$F003: the latch's low and high half-bytes, the control, the acknowledge.
void WriteIrq(ConsoleBoardState& s, int reg, uint8_t value) {
    switch (reg) {
        case 0:
            VrcIrqWriteLatch(s, static_cast<uint8_t>((s.CycleLatch & 0xF0) | (value & 0x0F)));
            break;
        case 1:
            VrcIrqWriteLatch(s, static_cast<uint8_t>((s.CycleLatch & 0x0F) | (value & 0x0F) << 4));
            break;
        case 2: VrcIrqWriteControl(s, value); break;
        default: VrcIrqAcknowledge(s); break;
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
    board.RunTo = VrcIrqRunTo;
    board.NextEventCycle = VrcIrqNextEventCycle;
    VrcIrqPowerOn(board.State);
    board.State.Extra[kPrg1] = 1;  // the band set-up's second 8 KB until the program sets it
    return board;
}
