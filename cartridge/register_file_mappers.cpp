// Mappers that decode the address into a register and switch one bank per register:
// 9 (MMC2), 10 (MMC4), 16, 18, 19, 21/22, 33. Mapper 17 ignores ROM-range writes.
// Interrupt-counter registers are accepted and do nothing: no cartridge raises an interrupt.
#include "cartridge/mapper.h"
#include "cartridge/mapper_handlers.h"
#include "machine/machine.h"

void Mapper9Setup(Machine& machine) {
    SwitchPrg16k(machine, 0x8000, Low8(machine.PrgCount - 2));
    SwitchPrg16k(machine, 0xC000, Low8(machine.PrgCount - 1));
    SwitchPrg8k(machine, 0x8000, 0);
}

// The picture unit never reports the tiles it fetches, so banks change only by these writes.
void Mapper9Write(Machine& machine, uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0xA000: SwitchPrg8k(machine, 0x8000, value); break;
        case 0xC000: SwitchChr4k(machine, 0x0000, value); break;
        case 0xE000: SwitchChr4k(machine, 0x1000, value); break;
        case 0xF000: SetMirroring(machine, value & 1); break;
        default: break;
    }
}

void Mapper10Write(Machine& machine, uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0xA000: SwitchPrg16k(machine, 0x8000, value); break;
        case 0xF000: SetMirroring(machine, value & 1); break;
        default: break;
    }
}

void Mapper16Write(Machine& machine, uint16_t address, uint8_t value) {
    const int r = address & 0x0F;
    if (r < 8) {
        SwitchChr1k(machine, static_cast<uint16_t>(r * 0x400), value);
    } else if (r == 8) {
        SwitchPrg16k(machine, 0x8000, value);
    }
}

void Mapper18Write(Machine& machine, uint16_t address, uint8_t value) {
    int index;
    switch (address & 0xFFFE) {
        case 0x8000: index = 0; break;
        case 0x8002: index = 1; break;
        case 0x9000: index = 2; break;
        case 0xA000: index = 3; break;
        case 0xA002: index = 4; break;
        default: return;
    }
    uint8_t& b = machine.Mapper.Mapper18Banks[index];
    if (address & 1) {
        b = Low8((b & 0x0F) | (value << 4));
    } else {
        b = Low8((b & 0xF0) | (value & 0x0F));
    }
    switch (index) {
        case 0: SwitchPrg8k(machine, 0x8000, b); break;
        case 1: SwitchPrg8k(machine, 0xA000, b); break;
        case 2: SwitchPrg8k(machine, 0xC000, b); break;
        case 3: SwitchChr1k(machine, 0x0000, b); break;
        default: SwitchChr1k(machine, 0x0400, b); break;
    }
}

// The name-table registers at $C000-$D800 select banks outside the pattern page table; the name
// tables live in VideoRam, so those writes do nothing.
void Mapper19Write(Machine& machine, uint16_t address, uint8_t value) {
    const int area = address & 0xF800;
    if (area < 0xC000) {
        SwitchChr1k(machine, static_cast<uint16_t>((area - 0x8000) / 0x800 * 0x400), value);
        return;
    }
    switch (area) {
        case 0xE000: SwitchPrg8k(machine, 0x8000, value); break;
        case 0xE800: SwitchPrg8k(machine, 0xA000, value); break;
        case 0xF000: SwitchPrg8k(machine, 0xC000, value); break;
        default: break;
    }
}

// Shared by mappers 21 and 22.
void Mapper21Write(Machine& machine, uint16_t address, uint8_t value) {
    const auto chr = [&](uint16_t window) {
        SwitchChr1k(machine, window, static_cast<uint8_t>(value >> 1));
    };
    switch (address) {
        case 0x8000: SwitchPrg8k(machine, 0x8000, value); break;
        case 0x9000:
        case 0xA000: SwitchPrg8k(machine, 0xA000, value); break;
        case 0xB000: chr(0x0000); break;
        case 0xB001: chr(0x0400); break;
        case 0xC000: chr(0x0800); break;
        case 0xC001: chr(0x0C00); break;
        case 0xD000: chr(0x1000); break;
        case 0xD001: chr(0x1400); break;
        case 0xE000: chr(0x1800); break;
        case 0xE001: chr(0x1C00); break;
        default: break;
    }
}

void Mapper33Write(Machine& machine, uint16_t address, uint8_t value) {
    switch (address) {
        case 0x8000:
            SwitchPrg8k(machine, 0x8000, value & 0x1F);
            SetMirroring(machine, (value >> 6) & 1);
            break;
        case 0x8001: SwitchPrg8k(machine, 0xA000, value & 0x1F); break;
        case 0x8002:
            SwitchChr1k(machine, 0x0000, Low8(2 * value));
            SwitchChr1k(machine, 0x0400, Low8(2 * value + 1));
            break;
        case 0x8003:
            SwitchChr1k(machine, 0x0800, Low8(2 * value));
            SwitchChr1k(machine, 0x0C00, Low8(2 * value + 1));
            break;
        case 0xA000:
        case 0xA001:
        case 0xA002:
        case 0xA003:
            SwitchChr1k(machine, static_cast<uint16_t>(0x1000 + (address & 3) * 0x400), value);
            break;
        case 0xE000: SetMirroring(machine, value & 1); break;
        default: break;
    }
}
