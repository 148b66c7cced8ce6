// Mapper 4 (MMC3): a bank-select register names a slot, the bank-data register fills it.
// Its interrupt registers are accepted and do nothing: the cartridge raises no interrupt here.
#include "cartridge/mapper.h"
#include "cartridge/mapper_handlers.h"
#include "machine/machine.h"

void Mmc3Setup(Machine& machine) {
    SwitchPrg8k(machine, 0xC000, 0);
    SwitchPrg8k(machine, 0x8000, 0);
    SwitchChr8k(machine, 0x0000, 0);
}

namespace {

void Mmc3BankData(Machine& machine, uint8_t v) {
    const uint8_t select = machine.Mapper.Mmc3Select;
    const uint16_t x = machine.Mapper.Mmc3ChrXor;
    const auto secondLastBank =
        static_cast<uint8_t>((static_cast<uint8_t>(machine.PrgCount) - 1) * 2);
    const bool prgMode = (select & 0x40) != 0;
    const auto chr = [&](uint16_t address, int bank) {
        SwitchChr1k(machine, static_cast<uint16_t>(x ^ address), static_cast<uint8_t>(bank));
    };
    switch (select & 7) {
        case 0:
            chr(0x0000, v & 0xFE);
            chr(0x0400, (v & 0xFE) + 1);
            break;
        case 1:
            chr(0x0800, v & 0xFE);
            chr(0x0C00, (v & 0xFE) + 1);
            break;
        case 2: chr(0x1000, v); break;
        case 3: chr(0x1400, v); break;
        case 4: chr(0x1800, v); break;
        case 5: chr(0x1C00, v); break;
        case 6:
            SwitchPrg8k(machine, prgMode ? 0xC000 : 0x8000, v);
            SwitchPrg8k(machine, prgMode ? 0x8000 : 0xC000, secondLastBank);
            break;
        default:
            SwitchPrg8k(machine, 0xA000, v);
            SwitchPrg8k(machine, prgMode ? 0x8000 : 0xC000, secondLastBank);
            break;
    }
}

}  // namespace

void Mmc3Write(Machine& machine, uint16_t address, uint8_t value) {
    switch (address) {
        case 0x8000:
            machine.Mapper.Mmc3Select = value;
            // Once requested, the inversion stays on.
            if (value & 0x80) machine.Mapper.Mmc3ChrXor = 0x1000;
            break;
        case 0x8001: Mmc3BankData(machine, value); break;
        case 0xA000: SetMirroring(machine, value & 1); break;
        default: break;
    }
}
