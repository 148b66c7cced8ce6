// The window's MIDI output as the machine sees it: everything goes through to the chosen
// service, except that while muted the note-ons are dropped, so fast-forwarding plays no
// notes (their note-offs still pass, and a note-off for a note never started is harmless).
#pragma once

#include <cstdint>

#include "machine/host.h"

class MutingMidiService final : public MidiService {
public:
    // `target` is asked for the current service at every call: the window replaces its service
    // when the MIDI setting changes, and this object outlives each one.
    using Target = MidiService& (*)(void* owner);
    MutingMidiService(Target target, void* owner) : target_(target), owner_(owner) {}
    ~MutingMidiService() override { Retire(); }

    void SetMuted(bool muted) { muted_ = muted; }
    bool Muted() const { return muted_; }

    bool Open(MidiHandle& handle) override { return Current().Open(handle); }
    void Reset(MidiHandle handle) override { Current().Reset(handle); }
    void ShortMsg(MidiHandle handle, uint32_t message) override {
        if (muted_ && IsNoteOn(message)) return;
        Current().ShortMsg(handle, message);
    }
    void Close(MidiHandle handle) override { Current().Close(handle); }

    // A note-on with a velocity above 0 (a velocity of 0 means note-off).
    static bool IsNoteOn(uint32_t message) {
        return (message & 0xF0) == 0x90 && ((message >> 16) & 0x7F) != 0;
    }

private:
    MidiService& Current() { return target_(owner_); }

    Target target_;
    void* owner_;
    bool muted_ = false;
};
