// Bank primitives, mirroring, the default mapping and the mapper selection.
// A bank number beyond the image wraps modulo the number of banks of that size present, so no
// page-table entry ever points outside PrgRom, ChrRom or VideoRam.
#pragma once

#include <cstdint>

class Machine;

void SwitchPrg8k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchPrg16k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchPrg32k(Machine& machine, uint16_t address, uint8_t bank);
// Without character ROM the character primitives keep (or put) the affected pattern windows on
// the character RAM in VideoRam.
void SwitchChr1k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchChr4k(Machine& machine, uint16_t address, uint8_t bank);
void SwitchChr8k(Machine& machine, uint16_t address, uint8_t bank);
void SetMirroring(Machine& machine, int bit);
void DefaultMap(Machine& machine);
// Installs the mapper with that iNES number; false (and nothing mapped) when not supported.
bool SetupMapper(Machine& machine, int32_t number);
