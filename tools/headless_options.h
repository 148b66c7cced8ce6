// The headless runner's command line.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/input_devices.h"
#include "machine/machine_model.h"
#include "machine/region.h"
#include "tools/device_script.h"
#include "tools/input_script.h"

struct HeadlessOptions {
    std::filesystem::path rom;
    int64_t frames = 60;
    std::filesystem::path snapshot;  // empty: none; .bmp or .png
    InputScript input;
    bool log = false;
    bool midiLog = false;
    std::filesystem::path midiFile;  // empty: no recording
    std::filesystem::path wavFile;   // empty: no chip synthesis
    bool stats = false;
    std::filesystem::path trace;  // empty: no trace
    bool realtime = false;
    std::filesystem::path loadState;  // empty: start from the reset
    std::filesystem::path saveState;  // empty: none
    // --- Joypad 2 ---
    InputScript input2;
    // --- Smooth drawing ---
    bool drawEveryFrame = false;
    // --- Machine models ---
    MachineModelKind model = MachineModelKind::Bands;
    bool modelGiven = false;     // --model was given (else a state to load picks the model)
    std::filesystem::path dump;  // empty: none; else the memory after the last frame
    // --- Regions: the console model's console (Auto: the cartridge's) ---
    RegionChoice region = RegionChoice::Auto;
    // --- Controller ports: what is plugged in, and the other devices' input over time ---
    InputSetup devices;
    bool devicesGiven = false;  // a port or adapter option was given (else a movie's are used)
    InputScript input3;
    InputScript input4;
    ZapperScript zapper;
    ArkanoidScript arkanoid;
    // --- Run-ahead, cheat codes, input movies ---
    int runAhead = 0;                   // frames run ahead of each drawn frame (0-4)
    std::vector<std::string> cheats;    // codes as given, checked by the parser
    std::filesystem::path recordMovie;  // empty: none
    std::filesystem::path movie;        // empty: none
    bool framesGiven = false;           // --frames was given (else a movie runs its length)
    // --- Version: print it and run nothing ---
    bool version = false;
};

class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws UsageError for anything the interface does not accept.
HeadlessOptions ParseHeadlessOptions(int argc, const char* const* argv);

extern const char* const kHeadlessUsage;
