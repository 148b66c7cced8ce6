#include "machine/picture_ports.h"

#include <cstring>

#include "machine/machine.h"
#include "machine/picture_bits.h"

namespace {
void AdvanceAddress(Machine& machine) {
    machine.VramAddress = static_cast<uint16_t>(
        machine.VramAddress + ((machine.PpuControl & kControlAddressStep32) ? 32 : 1));
}
}  // namespace

uint8_t PictureStatusRead(Machine& machine) {
    const uint8_t status = machine.PpuStatus;
    // Reading acknowledges vertical blank and sprite 0.
    machine.PpuStatus &= static_cast<uint8_t>(~(kStatusVblank | kStatusSprite0));
    return status;
}

// No read buffer: after the dummy read each read returns the byte at the current address.
uint8_t PictureDataRead(Machine& machine) {
    if (machine.DummyRead) {
        machine.DummyRead = false;
        return 0xFF;
    }
    machine.VramAddress &= 0x3FFF;
    const uint16_t address = machine.VramAddress;
    uint8_t value;
    if (address < 0x2000) {
        // Without a cartridge no pattern page is mapped; read it as an empty bus.
        value = machine.PpuPages[address >> 10] ? machine.PatternByte(address) : 0xFF;
    } else {
        value = machine.VideoRam[address];
    }
    AdvanceAddress(machine);
    return value;
}

// A 16-bit shift register rather than a hi/lo toggle: the last two writes form the address.
void PictureAddressWrite(Machine& machine, uint8_t value) {
    machine.VramAddress = static_cast<uint16_t>((machine.VramAddress << 8) | value);
    machine.DummyRead = true;
}

void PictureScrollWrite(Machine& machine, uint8_t value) {
    if (!machine.ScrollToggle) {
        machine.PendingScrollX = value;
    } else if (value <= 239) {
        machine.PendingScrollY = value;
    }
    machine.ScrollToggle = !machine.ScrollToggle;
    machine.ScrollChanged = true;
}

void PictureDataWrite(Machine& machine, uint8_t value) {
    if (!(machine.PpuStatus & kStatusWriteProtect)) {
        machine.VramAddress &= 0x3FFF;
        const uint16_t address = machine.VramAddress;
        uint8_t* ram = machine.VideoRam;
        ram[address] = value;
        if ((address & 0x3000) == 0x2000) {
            // Mirroring is made by storing each name-table byte twice, so the renderer can read
            // all four tables directly.
            ram[(address ^ machine.MirrorMask) & 0x3FFF] = value;
        } else if (address == 0x3F10) {
            for (uint16_t slot = 0x3F00; slot <= 0x3F1C; slot += 4) ram[slot] = value;
        }
        AdvanceAddress(machine);
    }
    machine.DummyRead = false;
}

void Machine::SpriteDma(uint8_t value) {
    if (value < 0x80) {
        std::memcpy(SpriteRam, WorkRam + (value & 7) * 256, sizeof SpriteRam);
        return;
    }
    const uint8_t* bank = CpuPages[value >> 5];
    if (!bank) return;  // no cartridge mapped there: nothing to copy
    std::memcpy(SpriteRam, bank + ((value << 8) & 0x1FFF), sizeof SpriteRam);
}
