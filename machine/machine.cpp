#include "machine/machine.h"

#include "machine/palette.h"

namespace {
// Until a cartridge selects a mapper, writes to $8000-$FFFF go nowhere.
void IgnoreMapperWrite(Machine&, uint16_t, uint8_t) {}
}  // namespace

Machine::Machine(Host& hostRef) : host(hostRef) {
    Cpu.LineBudget = CyclesPerLine;
    Mapper.MapperWrite = IgnoreMapperWrite;
    SetupColorTable(ColorTable);
}
