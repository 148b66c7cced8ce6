#include "machine/machine.h"

namespace {
void IgnoreMapperWrite(Machine&, uint16_t, uint8_t) {}
}  // namespace

Machine::Machine(Host& hostRef) : host(hostRef) {
    Cpu.LineBudget = CyclesPerLine;
    Mapper.MapperWrite = IgnoreMapperWrite;
}

// TODO(machine): ports, reset, line timing, renderer, joypads.
uint8_t Machine::PortRead(uint16_t) { return 0xFF; }
void Machine::PortWrite(uint16_t, uint8_t) {}
void Machine::ResetMachine() {}
LineEvent Machine::LineTick() { return leNone; }
void Machine::SpriteDma(uint8_t) {}
void Machine::RenderBand(int32_t, int32_t) {}
void Machine::DrawSprites(int32_t, int32_t) {}
void Machine::SampleInput() {}
