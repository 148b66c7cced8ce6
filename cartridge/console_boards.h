// The cartridge boards' behaviour in the console model beyond bank switching (see
// console/console_board.h): interrupt counters, MMC1's serial port timing, one-screen mirroring.
#pragma once

#include "console/console_board.h"

class Machine;

// The board of the cartridge the machine holds (its mapper number); hooks left null where the
// board needs nothing beyond the band model's mapper.
ConsoleBoard ConsoleBoardFor(const Machine& machine);
