// Plays one of our cartridges in the console model through the machine's chip sound unit, as the
// window and --wav hear it, and collects the samples.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "sound/synth_sound.h"

// Collects every frame's samples; holds joypad 1's buttons.
class SoundHost : public Host {
public:
    Machine* machine = nullptr;
    SynthSound* sound = nullptr;
    int framesLeft = 0;
    uint8_t pad = 0;  // input states: up, down, left, right, A, B, Select, Start in bits 0-7
    std::vector<double> samples;
    void PumpMessages() override {
        int16_t frame[2 * chip_sound::kMaxFrameSamples];
        const size_t count = sound->EndFrame(frame, std::size(frame));
        samples.insert(samples.end(), frame, frame + count);
        if (--framesLeft <= 0) machine->Running = false;
    }
    uint8_t PollInput1() override { return pad; }
};

// `frames` frames of a cartridge of ours (a path under the cartridges' folder) in the console
// model, as samples at 48 kHz.
inline std::vector<double> PlayCartridge(const char* rom, int frames, uint8_t pad = 0) {
    SoundHost host;
    auto machine = std::make_unique<Machine>(host);
    SynthSound sound;
    host.machine = machine.get();
    host.sound = &sound;
    host.pad = pad;
    machine->ModelKind = MachineModelKind::Console;
    machine->Sound = &sound;
    const std::filesystem::path path = std::filesystem::path(ZORBEL_ROM_DIR) / rom;
    EXPECT_TRUE(BootCartridge(*machine, path)) << path;
    EXPECT_TRUE(machine->Model && machine->Model->MakesSound());
    host.framesLeft = frames;
    machine->Running = true;
    RunMachine(*machine);
    return host.samples;
}

inline constexpr size_t kSamplesPerFrame = 799;
