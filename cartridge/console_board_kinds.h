// The console model's boards, one maker per board kind (see cartridge/console_boards.h, which
// picks one by mapper number). Each returns the board with its hooks and its power-on state.
#pragma once

#include <cstdint>

#include "console/console_board.h"

class Machine;

// "Never" for NextEventCycle and NextPictureDot.
inline constexpr uint64_t kNoBoardEvent = UINT64_MAX;

// A cycle counter's catch-up: the processor cycles since the counter was last brought up to
// `cycle` (none counted while it is paused), and the counter's time moved to `cycle`.
inline uint64_t TakeCycles(ConsoleBoardState& s, uint64_t cycle) {
    if (cycle <= s.CounterCycle) return 0;
    const uint64_t elapsed = cycle - s.CounterCycle;
    s.CounterCycle = cycle;
    return s.CounterEnabled ? elapsed : 0;
}

ConsoleBoard Mmc1Board();    // mappers 1 and 155
ConsoleBoard Mmc3Board();    // mapper 4
ConsoleBoard Mmc3aBoard();   // mapper 4 submapper 4: the older counter
ConsoleBoard Mmc6Board();    // mapper 4 submapper 1
ConsoleBoard TxsromBoard();  // mapper 118
ConsoleBoard TqromBoard();   // mapper 119
ConsoleBoard Mmc2Board();    // mapper 9
ConsoleBoard Mmc4Board();    // mapper 10
ConsoleBoard JalecoBoard();  // mapper 18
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
