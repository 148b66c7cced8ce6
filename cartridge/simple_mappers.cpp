// Mappers that turn every write straight into bank switches and keep no state: 0, 2, 3, 5, 6,
// 7, 8, 11, 15, 34 (0, 5 and 6 ignore writes).
#include "cartridge/mapper.h"
#include "cartridge/mapper_handlers.h"
#include "machine/machine.h"

// $C000-$FFFF keeps the last bank.
void Mapper2Write(Machine& machine, uint16_t, uint8_t value) {
    SwitchPrg16k(machine, 0x8000, value);
}

// The bank is limited by the character ROM's own size.
void Mapper3Write(Machine& machine, uint16_t, uint8_t value) {
    SwitchChr8k(machine, 0x0000, static_cast<uint8_t>(value & Low8(machine.ChrCount - 1)));
}

// Mirroring is not touched.
void Mapper7Write(Machine& machine, uint16_t, uint8_t value) {
    SwitchPrg32k(machine, 0x8000, value & 0x0F);
}

// $C000-$FFFF keeps bank 1.
void Mapper8Write(Machine& machine, uint16_t, uint8_t value) {
    SwitchPrg16k(machine, 0x8000, static_cast<uint8_t>(value >> 3));
    SwitchChr8k(machine, 0x0000, value & 7);
}

void Mapper11Write(Machine& machine, uint16_t, uint8_t value) {
    SwitchPrg32k(machine, 0x8000, value & 0x0F);
    SwitchChr8k(machine, 0x0000, static_cast<uint8_t>(value >> 4));
}

void Mapper15Write(Machine& machine, uint16_t address, uint8_t value) {
    const int b = value & 0x3F;
    switch (address) {
        case 0x8000:
            SetMirroring(machine, (value >> 6) & 1);
            SwitchPrg16k(machine, 0x8000, Low8(b));
            SwitchPrg16k(machine, 0xC000, Low8(b + 1));
            break;
        case 0x8001:
            if (value & 0x80) {
                SwitchPrg8k(machine, 0xC000, Low8(b * 2 + 1));
                SwitchPrg8k(machine, 0xE000, Low8(b * 2));
            } else {
                SwitchPrg16k(machine, 0xC000, value);
            }
            break;
        case 0x8002: SwitchPrg8k(machine, 0x8000, value); break;
        case 0x8003: SetMirroring(machine, (value >> 6) & 1); break;
        default: break;
    }
}

// Its registers at $7FFD-$7FFF lie in save RAM, where the memory map never calls the mapper.
void Mapper34Write(Machine& machine, uint16_t, uint8_t value) {
    SwitchPrg32k(machine, 0x8000, value);
}
