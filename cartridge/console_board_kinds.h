// The console model's boards, one maker per board kind (see cartridge/console_boards.h, which
// picks one by mapper number). Each returns the board with its hooks and its power-on state.
#pragma once

#include <cstdint>

#include "console/console_board.h"

class Machine;

// "Never" for NextEventCycle and NextPictureDot.
inline constexpr uint64_t kNoBoardEvent = UINT64_MAX;

ConsoleBoard Mmc1Board();    // mappers 1 and 155
ConsoleBoard Mmc3Board();    // mapper 4
ConsoleBoard Mmc3aBoard();   // mapper 4 submapper 4: the older counter
ConsoleBoard Mmc6Board();    // mapper 4 submapper 1
ConsoleBoard TxsromBoard();  // mapper 118
ConsoleBoard TqromBoard();   // mapper 119
ConsoleBoard Mmc2Board();    // mapper 9
ConsoleBoard Mmc4Board();    // mapper 10
ConsoleBoard JalecoBoard();  // mapper 18
ConsoleBoard NamcoBoard();   // mapper 19
ConsoleBoard Vrc4Board();    // mapper 21
ConsoleBoard AxromBoard();   // mapper 7

// Set-ups of Nintendo's boards beyond the band model's own (the board table's Setup and
// Memories): MMC1 boards with banked RAM, the MMC3 family's other mapper numbers, MMC6's RAM,
// MMC2 and MMC4.
void Mmc1BoardSetup(Machine& machine);
void Mmc3FamilySetup(Machine& machine);
void Mmc6Setup(Machine& machine);
void Mmc6Memories(Machine& machine);
void Mmc2Setup(Machine& machine);
void Mmc4Setup(Machine& machine);

// Mirroring as most boards' registers number it: 0 vertical, 1 horizontal, 2 one-screen on the
// first page, 3 one-screen on the second.
void SetBoardMirroring(ConsoleBoard& board, Machine& machine, int mode);
