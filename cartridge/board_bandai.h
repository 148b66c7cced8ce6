// Bandai's boards (board_bandai.cpp), all in the console model: the FCG boards with the FCG-1/2
// or the LZ93D50 (mapper 16: submapper 4 FCG-1/2, 5 LZ93D50 with or without a 24C02 EEPROM,
// 0 both chips' registers; 159: LZ93D50 with an X24C01; 153: LZ93D50 with 8 KB of RAM and
// 512 KiB of program ROM) and the Oeka Kids board (96). Mappers 70 and 152 are latch boards
// (board_famicom_latches.cpp).
#pragma once

#include "console/console_board.h"

class Machine;

// Mapper 16 (every submapper but 3) and 159.
void BandaiFcgSetup(Machine& machine);
// Mapper 153 (and 16 submapper 3, its older name).
void Bandai153Setup(Machine& machine);
// The FCG boards' registers, interrupt counter, EEPROM or RAM.
ConsoleBoard BandaiFcgBoard(const Machine& machine);
// The 24C02 of mapper 16's LZ93D50 boards: where the NES 2.0 header names battery-backed RAM,
// or an iNES 1.0 header sets the battery bit.
void Bandai16Memories(Machine& machine);
// The X24C01 of mapper 159 (and 16 submapper 1).
void Bandai159Memories(Machine& machine);

// Mapper 96: the Oeka Kids board's 32 KB of character RAM.
void OekaKidsSetup(Machine& machine);
ConsoleBoard OekaKidsBoard(const Machine& machine);
void OekaKidsMemories(Machine& machine);
