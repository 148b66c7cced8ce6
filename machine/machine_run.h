// The one way a front end runs the machine, whichever model it started in.
#pragma once

#include <cstdio>

#include "machine/machine.h"
#include "machine/machine_model.h"
#include "processor/mf6502.h"

// Runs until the host clears Running in a frame's message pump.
inline void RunMachine(Machine& machine) {
    if (machine.Model) {
        machine.Model->Run(nullptr);
    } else {
        CpuRun(machine.Cpu, machine);
    }
}

// The console's reset button, pressed from inside a run (the host's message pump): the console
// model takes it at its next instruction; the band model resets at once and carries on with the
// new run, as a restart from the window does.
inline void PressResetInRun(Machine& machine) {
    if (machine.Model) {
        machine.Model->PressReset();
    } else {
        machine.ResetMachine();
        ++machine.RunGeneration;
    }
}
