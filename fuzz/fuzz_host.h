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

class FuzzHost : public Host, private MidiService {
public:
    Machine* machine = nullptr;
    int framesLeft = 0;
    uint32_t inputSeed = 0;

    // The tone generator may hold an output on this service; it must not outlive the host.
    ~FuzzHost() override { Retire(); }

    void PumpMessages() override {
        if (--framesLeft <= 0) machine->Running = false;
    }
    uint8_t PollInput1() override {
        inputSeed = inputSeed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(inputSeed >> 24);
    }
    MidiService& Midi() override { return *this; }

private:
    // A device that accepts everything, so the note path runs too.
    bool Open(MidiHandle& handle) override {
        handle = 1;
        return true;
    }
    void Reset(MidiHandle) override {}
    void ShortMsg(MidiHandle, uint32_t) override {}
    void Close(MidiHandle) override {}
};

// The start every front end uses, on the image at `path`, `frames` frames of play with joypad input
// from `inputSeed`, then the discharge. File errors are reported to the user, not faults.
inline void RunCartridge(const std::filesystem::path& path, int frames, uint32_t inputSeed) {
    FuzzHost host;
    auto machine = std::make_unique<Machine>(host);
    host.machine = machine.get();
    host.framesLeft = frames;
    host.inputSeed = inputSeed;
    try {
        if (!BootCartridge(*machine, path)) return;
        machine->Running = true;
        CpuRun(machine->Cpu, *machine);
        DischargeCartridge(*machine);
    } catch (const std::exception&) {
    }
}
