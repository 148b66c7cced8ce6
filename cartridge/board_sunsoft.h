// Sunsoft's ASIC boards (board_sunsoft.cpp), all in the console model:
//   67  Sunsoft-3: 16 KB program bank, four 2 KB character banks, a 16-bit cycle counter
//   68  Sunsoft-4: the same banks, name tables from character ROM, program RAM enable
//   69  FME-7 / 5A / 5B: 8 KB banks (ROM or RAM at $6000), 1 KB character banks, a 16-bit
//       cycle counter, and the 5B's sound (console_apu/sunsoft5b_sound.h)
#pragma once

#include "console/console_board.h"

class Machine;

void Sunsoft3Setup(Machine& machine);
ConsoleBoard Sunsoft3Board(const Machine& machine);

void Sunsoft4Setup(Machine& machine);
ConsoleBoard Sunsoft4Board(const Machine& machine);

void Fme7Setup(Machine& machine);
ConsoleBoard Fme7Board(const Machine& machine);
