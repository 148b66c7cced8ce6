// Konami VRC6 (mappers 24 and 26): what the board table needs (see cartridge/board_vrc6.cpp).
#pragma once

#include "console/console_board.h"

class Machine;

// Power-on banks; the band model never runs this board (its interrupt and sound need the
// console model).
void Vrc6Setup(Machine& machine);
ConsoleBoard Vrc6aBoard();  // mapper 24
ConsoleBoard Vrc6bBoard();  // mapper 26: register lines A0 and A1 swapped
