// Creates the console model for a machine (see machine/machine_model.h).
#pragma once

#include <memory>

#include "machine/machine_model.h"

class Machine;

std::unique_ptr<MachineModel> MakeConsoleModel(Machine& machine);
