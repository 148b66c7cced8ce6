// A MIDI device that is always there and keeps every short message sent to it, for the tests
// that compare the notes of two runs.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/host.h"

class LogMidi : public MidiService {
public:
    // The tone generator keeps the service a cartridge start opened it on until told it went.
    ~LogMidi() override { Retire(); }
    bool Open(MidiHandle& handle) override {
        handle = 1;
        return true;
    }
    void Reset(MidiHandle) override {}
    void ShortMsg(MidiHandle, uint32_t message) override { messages.push_back(message); }
    void Close(MidiHandle) override {}
    std::vector<uint32_t> messages;
};
