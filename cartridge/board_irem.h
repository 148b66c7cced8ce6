// Irem's boards (board_irem.cpp):
//   32    G-101: two switchable 8 KB program banks, 1 KB character banks, H/V mirroring, in both
//         models; 32.1 (Major League) wires one screen and ignores $9000 (console model)
//   65    H3001: the same banks, mirroring with one screen, a 16-bit cycle counter
//   77    74*161/161/21/138 (Napoleon Senki): 32 KB program bank, 2 KB character ROM bank,
//         character RAM for the rest, four name tables (two from the board's RAM)
#pragma once

#include "console/console_board.h"

class Machine;

void IremG101Setup(Machine& machine);
void IremMajorLeagueSetup(Machine& machine);
ConsoleBoard IremMajorLeagueBoard(const Machine& machine);

void IremH3001Setup(Machine& machine);
ConsoleBoard IremH3001Board(const Machine& machine);

void Irem77Setup(Machine& machine);
ConsoleBoard Irem77Board(const Machine& machine);
