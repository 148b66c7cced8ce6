#include <cstdio>

#include "machine/joypad.h"
#include "machine/machine.h"
#include "machine/picture_ports.h"
#include "machine/sound_sink.h"

namespace {
void LogIgnored(Machine& machine, const char* what, uint16_t address) {
    char line[40];
    std::snprintf(line, sizeof line, "Ignore %s at address $%04X", what, address);
    machine.Log(line);
}

// Every sound-register write reaches the installed sound unit, at its place in the frame.
void SoundRegisterWrite(Machine& machine, uint16_t address, uint8_t value) {
    if (machine.Sound != nullptr) machine.Sound->RegisterWrite(machine, address, value);
}
}  // namespace

uint32_t Machine::SoundFrameCycle() const {
    if (Model) return Model->SoundFrameCycle();
    // During the one-instruction countdown before a deferred interrupt the line's real count
    // is parked in SavedCyclesLeft (see the run loops' DeliverAfterNextInstruction).
    const int32_t left =
        Cpu.DeliverPending ? PortWriteCyclesLeft + Cpu.SavedCyclesLeft - 1 : PortWriteCyclesLeft;
    const int32_t lines = (CurrentLine - kVblankLine + kLinesPerFrame) % kLinesPerFrame;
    // The machine's line length, not the record's budget, which a tracing run sets to 1.
    const int32_t cycle = lines * CyclesPerLine + (CyclesPerLine - left);
    return cycle < 0 ? 0u : static_cast<uint32_t>(cycle);
}

uint8_t Machine::PortRead(uint16_t address) {
    switch (address) {
        case 0x2002: return PictureStatusRead(*this);
        case 0x2007: return PictureDataRead(*this);
        case 0x4000:
        case 0x4001:
        case 0x4002:
        case 0x4003:
        case 0x4004:
        case 0x4005:
        case 0x4006:
        case 0x4007:
        case 0x4008:
        case 0x4009:
        case 0x400A:
        case 0x400B:
        case 0x400C:
        case 0x400D:
        case 0x400E:
        case 0x400F:
        case 0x4010:
        case 0x4011:
        case 0x4012:
        case 0x4013:
        case 0x4014:
        case 0x4015: return IoRegs[address - 0x4000];
        case 0x4016: return Joypad1Read(*this);
        case 0x4017: return Joypad2Read(*this);
        default: LogIgnored(*this, "read", address); return 0xFF;
    }
}

void Machine::PortWrite(uint16_t address, uint8_t value, int32_t budget) {
    PortWriteCyclesLeft = budget + 1;
    switch (address) {
        case 0x2000: PpuControl = value; return;
        case 0x2001: PpuMask = value; return;
        case 0x2002: PpuStatus = value; return;
        case 0x2003: SpriteAddress = value; return;
        case 0x2004:
            SpriteRam[SpriteAddress] = value;
            ++SpriteAddress;  // wraps 255 -> 0
            return;
        case 0x2005: PictureScrollWrite(*this, value); return;
        case 0x2006: PictureAddressWrite(*this, value); return;
        case 0x2007: PictureDataWrite(*this, value); return;
        case 0x4000:
        case 0x4001:
        case 0x4004:
        case 0x4005:
        case 0x4008:
        case 0x4009:
        case 0x400C:
        case 0x400D:
        case 0x4010:
        case 0x4011:
        case 0x4012:
        case 0x4013:
        case 0x4017:
            IoRegs[address - 0x4000] = value;
            SoundRegisterWrite(*this, address, value);
            return;
        case 0x4002:
        case 0x4003:
        case 0x4006:
        case 0x4007:
        case 0x400A:
        case 0x400B:
        case 0x400E:
        case 0x400F:
            IoRegs[address - 0x4000] = value;
            if (Sound) Sound->PeriodWrite(*this, (address - 0x4000) >> 2);
            SoundRegisterWrite(*this, address, value);
            return;
        case 0x4014: SpriteDma(value); return;
        case 0x4015:
            if (Sound) Sound->EnableWrite(*this, value);
            IoRegs[0x15] = value;
            SoundRegisterWrite(*this, address, value);
            return;
        case 0x4016:
            JoypadStrobe(*this, value);
            IoRegs[0x16] = value;
            return;
        default: LogIgnored(*this, "write", address); return;
    }
}
