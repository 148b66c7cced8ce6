// Serial joypad ports $4016/$4017.
#pragma once

#include <cstdint>

class Machine;

// One report bit (0 or 1) of joypad 1 ($4016) or joypad 2 ($4017); advances its counter.
uint8_t Joypad1Read(Machine& machine);
uint8_t Joypad2Read(Machine& machine);
// A falling edge of bit 0 on $4016 restarts both counters. Runs before the value is stored,
// since it compares against the previous value of the port.
void JoypadStrobe(Machine& machine, uint8_t value);
