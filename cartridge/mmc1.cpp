// Mapper 1 (MMC1): five serial writes deliver a 5-bit value to the register chosen by the
// fifth write's address.
#include "cartridge/mapper.h"
#include "cartridge/mapper_handlers.h"
#include "machine/machine.h"

void Mmc1Setup(Machine& machine) {
    // The banks start as DefaultMap left them.
    MapperState& state = machine.Mapper;
    for (uint8_t& reg : state.Mmc1Regs) reg = 0;
    state.Mmc1ShiftCount = 0;
    state.Mmc1Shift = 0;
}

namespace {

int32_t Mmc1MirrorMask(uint8_t control, int32_t mirroring) {
    if ((control & 3) >= 2) return 3072;
    return (control & 1) == mirroring ? 2048 : 1024;
}

}  // namespace

void Mmc1Write(Machine& machine, uint16_t address, uint8_t value) {
    MapperState& state = machine.Mapper;
    const int r = (address >> 13) & 3;  // $8000-$FFFF: (address >> 13) - 4
    if (value & 0x80) {
        state.Mmc1ShiftCount = 0;
        state.Mmc1Shift = 0;
        state.Mmc1Regs[0] |= 0x0C;
        return;
    }
    state.Mmc1Shift = static_cast<uint8_t>(state.Mmc1Shift | (value & 1) << state.Mmc1ShiftCount);
    if (++state.Mmc1ShiftCount < 5) return;

    const uint8_t x = state.Mmc1Shift;
    state.Mmc1Regs[r] = x;
    state.Mmc1ShiftCount = 0;
    state.Mmc1Shift = 0;

    const uint8_t control = state.Mmc1Regs[0];
    switch (r) {
        case 0:
            // Only the mask changes; a new banking mode applies from the next bank write.
            machine.MirrorMask = Mmc1MirrorMask(x, machine.Mirroring);
            break;
        case 1:
            if (control & 0x10) {
                SwitchChr4k(machine, 0x0000, x);
            } else {
                SwitchChr8k(machine, 0x0000, static_cast<uint8_t>(x >> 1));
            }
            break;
        case 2:
            if (control & 0x10) SwitchChr4k(machine, 0x1000, x);
            break;
        default:
            if (control & 0x08) {
                SwitchPrg16k(machine, (control & 0x04) ? 0x8000 : 0xC000, x);
            } else {
                SwitchPrg32k(machine, 0x8000, static_cast<uint8_t>(x >> 1));
            }
            break;
    }
}
