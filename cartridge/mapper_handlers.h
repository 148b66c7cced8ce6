// Set-ups and write handlers of the individual mappers, installed by SetupMapper.
#pragma once

#include <cstdint>

class Machine;

void Mmc1Setup(Machine& machine);
void Mmc1Write(Machine& machine, uint16_t address, uint8_t value);

void Mmc3Setup(Machine& machine);
void Mmc3Write(Machine& machine, uint16_t address, uint8_t value);

void Mapper2Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper3Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper7Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper8Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper11Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper15Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper34Write(Machine& machine, uint16_t address, uint8_t value);

void Mapper9Setup(Machine& machine);
void Mapper9Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper10Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper16Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper18Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper19Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper21Write(Machine& machine, uint16_t address, uint8_t value);
void Mapper33Write(Machine& machine, uint16_t address, uint8_t value);
