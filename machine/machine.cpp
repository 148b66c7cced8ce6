#include "machine/machine.h"

#include "machine/palette.h"

void IgnoreMapperWrites(Machine&, uint16_t, uint8_t) {}

Machine::Machine(Host& hostRef) : host(hostRef) {
    Cpu.LineBudget = CyclesPerLine;
    Mapper.MapperWrite = IgnoreMapperWrites;
    SetupColorTable(ColorTable);
}
