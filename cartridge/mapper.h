// Bank primitives, mirroring, the default mapping and the mapper selection.
#pragma once

#include <cstdint>

class Machine;

void SwitchPrg8k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchPrg16k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchPrg32k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchChr1k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchChr4k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchChr8k(Machine& machine, uint16_t address, uint8_t bank);
void SetMirroring(Machine& machine, int bit);
void DefaultMap(Machine& machine);
bool SetupMapper(Machine& machine, int32_t number);
