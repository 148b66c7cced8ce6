#include "machine/joypad.h"

#include "machine/machine.h"

namespace {
// The mask $17 lets the counter run 0..7 and fall back to 0 on the eighth step.
uint8_t ReadPad(uint8_t state, uint8_t& bit) {
    const uint8_t result = (state >> bit) & 1;
    bit = (bit + 1) & 0x17;
    return result;
}
}  // namespace

uint8_t Joypad1Read(Machine& machine) {
    return ReadPad(machine.Pad1State, machine.Pad1Bit);
}

uint8_t Joypad2Read(Machine& machine) {
    return ReadPad(machine.Pad2State, machine.Pad2Bit);
}

void JoypadStrobe(Machine& machine, uint8_t value) {
    if ((machine.IoRegs[0x16] & 1) && !(value & 1)) {
        machine.Pad1Bit = 0;
        machine.Pad2Bit = 0;
    }
}

// The input states come as up, down, left, right, buttons 1-4 in bits 0-7; the console reads
// A, B, Select, Start first, so the two halves change places. Both joypads are sampled alike.
namespace {
uint8_t PadFromStates(uint8_t states) {
    return static_cast<uint8_t>((states << 4) | (states >> 4));
}
}  // namespace

void Machine::SampleInput() {
    Pad1State = PadFromStates(host.PollInput1());
    Pad2State = PadFromStates(host.PollInput2());
}
