// A Host for machine tests: records what the machine asks of the program around it and lets a
// test act inside the message pump, as the window's commands do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"

class NoMidi : public MidiService {
public:
    bool Open(MidiHandle& handle) override {
        handle = 0;
        return false;
    }
    void Reset(MidiHandle) override {}
    void ShortMsg(MidiHandle, uint32_t) override {}
    void Close(MidiHandle) override {}
};

class TestHost : public Host {
public:
    void AddLog(std::string_view line) override { logs.emplace_back(line); }
    void SetStatusText(std::string_view text) override { statusText = text; }
    void PumpMessages() override {
        ++pumps;
        if (onPump) onPump();
    }
    void PresentFrame() override {
        ++presents;
        if (onPresent) onPresent();
    }
    void RestoreDisplay() override {}
    uint8_t PollInput1() override { return input1; }
    MidiService& Midi() override { return midi; }

    std::vector<std::string> logs;
    std::string statusText;
    int pumps = 0;
    int presents = 0;
    uint8_t input1 = 0;
    std::function<void()> onPump;
    std::function<void()> onPresent;
    NoMidi midi;
};

// A machine with 8 KB of pattern RAM in VideoRam (no character ROM) and a test-owned 32 KB
// program ROM behind $8000-$FFFF.
struct TestMachine {
    TestMachine() : machine(host), rom(0x8000, 0) {
        for (int i = 0; i < 8; ++i) machine.PpuPages[i] = machine.VideoRam + 0x400 * i;
        for (int i = 0; i < 4; ++i) machine.CpuPages[4 + i] = rom.data() + 0x2000 * i;
        machine.CpuPages[0] = machine.WorkRam;
    }
    // Sets the picture unit's address through $2006, as a program does.
    void SetAddress(uint16_t address) {
        machine.BusWrite(0x2006, static_cast<uint8_t>(address >> 8));
        machine.BusWrite(0x2006, static_cast<uint8_t>(address));
    }
    void WriteVideo(uint16_t address, std::initializer_list<uint8_t> bytes) {
        SetAddress(address);
        for (uint8_t b : bytes) machine.BusWrite(0x2007, b);
    }

    TestHost host;
    Machine machine;
    std::vector<uint8_t> rom;
};
