// A machine for the tests: a recording host, the MIDI translation as its sound, 8 KB of pattern
// RAM in VideoRam (no character ROM) and a test-owned 32 KB program ROM behind $8000-$FFFF.
// Cartridge tests install their own images over that map.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "sound/sound_ports.h"
#include "tests/support/test_host.h"

struct TestMachine {
    TestMachine() : owner(std::make_unique<Machine>(host)), machine(*owner), rom(0x8000, 0) {
        for (int i = 0; i < 8; ++i) machine.PpuPages[i] = machine.VideoRam + 0x400 * i;
        for (int i = 0; i < 4; ++i) machine.CpuPages[4 + i] = rom.data() + 0x2000 * i;
        machine.CpuPages[0] = machine.WorkRam;
        machine.Sound = &MidiSound();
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
    std::unique_ptr<Machine> owner;  // large: kept off the stack
    Machine& machine;
    std::vector<uint8_t> rom;
};

// One processor write, for tables of writes through the bus.
struct Write {
    uint16_t address;
    uint8_t value;
};

inline void WriteAll(Machine& machine, const std::vector<Write>& writes) {
    for (const Write& w : writes) machine.BusWrite(w.address, w.value);
}

// The machine behind a bus without code windows: CpuRun takes the loop on the record.
struct PlainBus {
    Machine& machine;
    uint8_t BusFetch(uint16_t address) { return machine.BusFetch(address); }
    uint8_t BusRead(uint16_t address) { return machine.BusRead(address); }
    void BusWrite(uint16_t address, uint8_t value) { machine.BusWrite(address, value); }
    LineEvent LineTick() { return machine.LineTick(); }
};
