// Konami's VRC2 and VRC4 (board_vrc2_vrc4.cpp: mappers 21, 22, 23 and 25 with their NES 2.0
// submappers) and VRC3 (board_vrc3.cpp: mapper 73).
#pragma once

#include "console/console_board.h"

class Machine;

// VRC2 wirings: 22 (VRC2a), 23.3 (VRC2b), 25.3 (VRC2c). Banks only: one set-up and handler for
// both models. Without program RAM (an NES 2.0 header that says none) $6000-$6FFF is the chip's
// one-bit latch, which only the console model's board hears (Vrc2Board).
void Vrc2Setup(Machine& machine);
void Vrc2Memories(Machine& machine);
ConsoleBoard Vrc2Board(const Machine& machine);

// VRC4 wirings: 21.1 (VRC4a), 21.2 (VRC4c), 23.1 (VRC4f), 23.2 (VRC4e), 25.1 (VRC4b), 25.2
// (VRC4d); 21, 23 and 25 without a submapper decode both wirings of their number at once.
// The console model's board; the set-up maps the power-on banks.
void Vrc4Setup(Machine& machine);
ConsoleBoard Vrc4Board(const Machine& machine);

// VRC3 (73): a 16 KB program bank, 8 KB of character RAM and a 16-bit cycle counter.
void Vrc3Setup(Machine& machine);
ConsoleBoard Vrc3Board(const Machine& machine);
