// A MidiService and Host that record what the sound code asks of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "sound/mmcx.h"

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

class RecordingMidi : public MidiService {
public:
    ~RecordingMidi() override { ToneDetach(*this); }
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

    bool devicePresent = true;
    MidiHandle nextHandle = 1;
    std::vector<MidiCall> calls;
};

class RecordingHost : public Host {
public:
    void AddLog(std::string_view) override {}
    void SetStatusText(std::string_view text) override {
        statusText = text;
        ++statusUpdates;
    }
    void PumpMessages() override {}
    void PresentFrame() override {}
    void RestoreDisplay() override {}
    uint8_t PollInput1() override { return 0; }
    MidiService& Midi() override { return midi; }

    std::string statusText;
    int statusUpdates = 0;
    RecordingMidi midi;
};

inline void PrintTo(const MidiCall& call, std::ostream* out) {
    static const char* const kinds[] = {"Open", "Reset", "ShortMsg", "Close"};
    *out << kinds[call.kind] << "(" << call.handle;
    if (call.kind == MidiCall::kShortMsg) *out << ", $" << std::hex << call.message << std::dec;
    *out << ")";
}
