// A quiet host for the fuzz targets: stops the run loop after a set number of frames and feeds
// joypad 1 from a pseudo-random sequence.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "tests/support/test_host.h"

class FuzzHost : public Host {
public:
    Machine* machine = nullptr;
    int framesLeft = 0;
    RandomPad pad;

    void PumpMessages() override {
        if (--framesLeft <= 0) machine->Running = false;
    }
    uint8_t PollInput1() override { return pad.Next(); }
    MidiService& Midi() override { return midi; }

    AcceptingMidi midi;  // accepts everything, so the note path runs too
};

// The start every front end uses, on the image at `path`, `frames` frames of play with joypad input
// from `inputSeed`, then the discharge. File errors are reported to the user, not faults.
inline void RunCartridgeIn(MachineModelKind model, const std::filesystem::path& path, int frames,
                           uint32_t inputSeed) {
    FuzzHost host;
    auto machine = std::make_unique<Machine>(host);
    host.machine = machine.get();
    host.framesLeft = frames;
    host.pad.seed = inputSeed;
    machine->ModelKind = model;
    try {
        if (!BootCartridge(*machine, path)) return;
        machine->Running = true;
        RunMachine(*machine);
        DischargeCartridge(*machine);
    } catch (const std::exception&) {
    }
}

// The same in both machine models.
inline void RunCartridge(const std::filesystem::path& path, int frames, uint32_t inputSeed) {
    RunCartridgeIn(MachineModelKind::Bands, path, frames, inputSeed);
    RunCartridgeIn(MachineModelKind::Console, path, frames, inputSeed);
}
