// The MIDI device of a headless run that records nothing: no output can be opened, so the
// machine sends no notes (as when the system has no MIDI device).
#pragma once

#include "machine/host.h"

class SilentMidiService : public MidiService {
public:
    bool Open(MidiHandle& handle) override {
        handle = 0;
        return false;
    }
    void Reset(MidiHandle) override {}
    void ShortMsg(MidiHandle, uint32_t) override {}
    void Close(MidiHandle) override {}
};
