// Konami VRC7 (mapper 85): program and character banking, mirroring, the program RAM switch,
// the VRC interrupt counter and the chip's FM sound (console_apu/vrc7_sound.h). Submapper 1 is
// VRC7b (the second register of each pair on A3), submapper 2 VRC7a (on A4); without one the
// board hears both lines. Console model only: the counter and the sound need it.
#pragma once

#include "console/console_board.h"

class Machine;

// Power-on banks: the registers at zero, the last 8 KB fixed at $E000.
void Vrc7Setup(Machine& machine);
ConsoleBoard Vrc7Board(const Machine& machine);
