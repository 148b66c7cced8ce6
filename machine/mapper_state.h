// The mapper unit's registers. One value lives in the machine, so a fresh machine starts with
// all of them zero while the one machine of the program keeps them from cartridge to cartridge.
#pragma once

#include <cstdint>

class Machine;

using MapperWriteProc = void (*)(Machine& machine, uint16_t address, uint8_t value);

struct MapperState {
    MapperWriteProc MapperWrite = nullptr;  // handler of the current mapper; never cleared
    int32_t LastPrgBank = 0;                // PrgCount - 1
    // MMC1
    uint8_t Mmc1Regs[4] = {};
    uint8_t Mmc1Shift = 0;
    uint8_t Mmc1ShiftCount = 0;
    // MMC3
    uint8_t Mmc3Select = 0;
    uint16_t Mmc3ChrXor = 0;
    // Mapper 18: bank bytes assembled from half-bytes
    uint8_t Mapper18Banks[5] = {};
};
