// Set-ups and console-model boards of Namco's 163 family and Taito's ASIC boards (see each
// board's file for the mapper numbers and registers it covers).
#pragma once

#include "console/console_board.h"

class Machine;

// Namco 129/163 (board_namco163.cpp): mapper 19, console model only.
void Namco163Setup(Machine& machine);
void Namco163Memories(Machine& machine);
ConsoleBoard Namco163Board(const Machine& machine);

// Namco 175 and 340 (board_namco175.cpp): mapper 210, console model only.
void Namco175Setup(Machine& machine);
ConsoleBoard Namco175Board(const Machine& machine);

// Taito (board_taito.cpp): TC0690 (48), X1-005 (80, 207), X1-017 (82).
void Tc0690Setup(Machine& machine);
ConsoleBoard Tc0690Board(const Machine& machine);
void TaitoX1005Setup(Machine& machine);
void TaitoX1005Memories(Machine& machine);
ConsoleBoard TaitoX1005Board(const Machine& machine);
ConsoleBoard Taito207Board(const Machine& machine);
void TaitoX1017Setup(Machine& machine);
ConsoleBoard TaitoX1017Board(const Machine& machine);
