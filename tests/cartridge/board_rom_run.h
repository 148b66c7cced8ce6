// Runs one of our board cartridges (roms/boards) in the console model until it shows its
// verdict at $6000, keeping the machine for the test to read what the cartridge measured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "cartridge/cartridge.h"
#include "machine/region.h"
#include "tests/console/test_rom_runner.h"

// One of our board cartridges by name ("flash/name" for those in the flash folder).
inline std::filesystem::path BoardRomPath(const std::string& name) {
    return std::filesystem::path(ZORBEL_ROM_DIR) / (name + ".nes");
}

// A cartridge's image: one of ours by name, or a path ending in ".nes".
inline std::filesystem::path BoardImage(const std::string& nameOrPath) {
    return nameOrPath.ends_with(".nes") ? std::filesystem::path(nameOrPath)
                                        : BoardRomPath(nameOrPath);
}

class BoardRomRun {
public:
    // `region` is the console to run as (Auto: the cartridge's); `input` a joypad script for
    // port 1 as the headless runner's --input takes it ("-" for none).
    explicit BoardRomRun(const std::string& nameOrPath, int64_t frames = 120,
                         RegionChoice region = RegionChoice::Auto, const std::string& input = "-")
        : rom_{nameOrPath, BoardImage(nameOrPath).string(), "6000", frames, input},
          host_(rom_, input == "-" ? InputScript() : InputScript::Parse(input)),
          machine_(std::make_unique<Machine>(host_)) {
        host_.Attach(*machine_);
        machine_->ModelKind = MachineModelKind::Console;
        machine_->RegionSetting = region;
        if (!BootCartridge(*machine_, rom_.path)) {
            verdict_ = "refused";
            return;
        }
        machine_->Running = true;
        RunMachine(*machine_);
        verdict_ = host_.Verdict()
                       ? *host_.Verdict()
                       : "no verdict after " + std::to_string(host_.Frames()) + " frames";
    }

    // "" passed, else the failing check's number or why there is no verdict.
    const std::string& Verdict() const { return verdict_; }
    uint8_t Byte(uint16_t address) const { return PeekProcessorMemory(*machine_, address); }
    uint16_t Word(uint16_t address) const {
        return static_cast<uint16_t>(Byte(address) | Byte(static_cast<uint16_t>(address + 1)) << 8);
    }
    // The machine, for what the cartridge left in the board's own memories.
    const Machine& machine() const { return *machine_; }
    // Takes the cartridge out, as closing the window does: the battery file is written.
    void Discharge() { DischargeCartridge(*machine_); }

private:
    TestRom rom_;
    TestRomHost host_;
    std::unique_ptr<Machine> machine_;
    std::string verdict_;
};
