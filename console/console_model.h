// Creates the console model for a machine (see machine/machine_model.h).
#pragma once

#include <memory>

#include "console/console_board.h"
#include "machine/machine_model.h"

class Machine;

// `board`: the cartridge board's console-model behaviour (a default board has none).
std::unique_ptr<MachineModel> MakeConsoleModel(Machine& machine, const ConsoleBoard& board);
