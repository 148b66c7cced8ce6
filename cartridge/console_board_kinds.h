// The console model's boards, one maker per board kind (see cartridge/console_boards.h, which
// picks one by mapper number). Each returns the board with its hooks and its power-on state.
#pragma once

#include <cstdint>

#include "console/console_board.h"

class Machine;

// "Never" for NextEventCycle and NextPictureDot.
inline constexpr uint64_t kNoBoardEvent = UINT64_MAX;

ConsoleBoard Mmc1Board();    // mapper 1
ConsoleBoard Mmc3Board();    // mapper 4
ConsoleBoard BandaiBoard();  // mapper 16
ConsoleBoard JalecoBoard();  // mapper 18
ConsoleBoard NamcoBoard();   // mapper 19
ConsoleBoard Vrc4Board();    // mapper 21
ConsoleBoard AxromBoard();   // mapper 7

// Mirroring as most boards' registers number it: 0 vertical, 1 horizontal, 2 one-screen on the
// first page, 3 one-screen on the second.
void SetBoardMirroring(ConsoleBoard& board, Machine& machine, int mode);
