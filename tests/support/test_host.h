// The host and MIDI service the tests run the core against: both record what the core asks of
// them, and a test can act inside the message pump as the window's commands do.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"

struct MidiCall {
    enum Kind { kOpen, kReset, kShortMsg, kClose } kind;
    MidiHandle handle;
    uint32_t message;
    bool operator==(const MidiCall&) const = default;
};

inline MidiCall Opened(MidiHandle handle) {
    return {MidiCall::kOpen, handle, 0};
}
inline MidiCall ResetOf(MidiHandle handle) {
    return {MidiCall::kReset, handle, 0};
}
inline MidiCall Sent(MidiHandle handle, uint32_t message) {
    return {MidiCall::kShortMsg, handle, message};
}
inline MidiCall Closed(MidiHandle handle) {
    return {MidiCall::kClose, handle, 0};
}

inline void PrintTo(const MidiCall& call, std::ostream* out) {
    static const char* const kinds[] = {"Open", "Reset", "ShortMsg", "Close"};
    *out << kinds[call.kind] << "(" << call.handle;
    if (call.kind == MidiCall::kShortMsg) *out << ", $" << std::hex << call.message << std::dec;
    *out << ")";
}

// A MIDI device that records every call. Handles count up from `nextHandle`; with
// `devicePresent` false every open fails.
class RecordingMidi : public MidiService {
public:
    ~RecordingMidi() override { Retire(); }
    bool Open(MidiHandle& handle) override {
        handle = devicePresent ? nextHandle++ : 0;
        if (handle != 0) calls.push_back(Opened(handle));
        return handle != 0;
    }
    void Reset(MidiHandle handle) override { calls.push_back(ResetOf(handle)); }
    void ShortMsg(MidiHandle handle, uint32_t message) override {
        calls.push_back(Sent(handle, message));
    }
    void Close(MidiHandle handle) override { calls.push_back(Closed(handle)); }

    // The handles closed so far, in order.
    std::vector<MidiHandle> ClosedHandles() const {
        std::vector<MidiHandle> handles;
        for (const MidiCall& call : calls)
            if (call.kind == MidiCall::kClose) handles.push_back(call.handle);
        return handles;
    }

    bool devicePresent = true;
    MidiHandle nextHandle = 1;
    std::vector<MidiCall> calls;
};

// A device that opens every handle and takes every message without keeping it (so the note
// path runs and nothing allocates).
class AcceptingMidi final : public MidiService {
public:
    ~AcceptingMidi() override { Retire(); }
    bool Open(MidiHandle& handle) override {
        handle = 1;
        return true;
    }
    void Reset(MidiHandle) override {}
    void ShortMsg(MidiHandle, uint32_t) override {}
    void Close(MidiHandle) override {}
};

// Joypad buttons from a fixed pseudo-random sequence: the same run for the same seed.
struct RandomPad {
    uint32_t seed = 0;
    uint8_t Next() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    }
};

class TestHost : public Host {
public:
    void AddLog(std::string_view line) override { logs.emplace_back(line); }
    void SetStatusText(std::string_view text) override {
        statusText = text;
        ++statusUpdates;
    }
    void PumpMessages() override {
        ++pumps;
        if (onPump) onPump();
    }
    void PresentFrame() override {
        ++presents;
        if (onPresent) onPresent();
    }
    void RestoreDisplay() override { ++restores; }
    uint8_t PollInput1() override { return input1; }
    uint8_t PollInput2() override { return input2; }
    MidiService& Midi() override { return midi; }

    std::vector<std::string> logs;
    std::string statusText;
    int statusUpdates = 0;
    int pumps = 0;
    int presents = 0;
    int restores = 0;
    uint8_t input1 = 0;
    uint8_t input2 = 0;
    std::function<void()> onPump;
    std::function<void()> onPresent;
    RecordingMidi midi;
};
