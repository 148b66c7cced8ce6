// The one narrow interface through which the emulation core reaches the program around it.
// The Qt window, the headless runner and the tests each implement it.
#pragma once

#include <cstdint>
#include <string_view>

// Stand-in for the system MIDI output on the mapper device (open, reset, short message, close).
// Every handle opened in the process reaches the same synthesiser.
using MidiHandle = uint32_t;  // 0 means no device

class MidiService {
public:
    virtual ~MidiService() = default;
    // False (and handle 0) when no device can be opened.
    virtual bool Open(MidiHandle& handle) = 0;
    virtual void Reset(MidiHandle handle) = 0;
    // Status byte in the lowest byte, then data 1, data 2.
    virtual void ShortMsg(MidiHandle handle, uint32_t message) = 0;
    virtual void Close(MidiHandle handle) = 0;
};

class Host {
public:
    virtual ~Host() = default;
    // Appends one line to the log memo.
    virtual void AddLog(std::string_view line) = 0;
    // The status bar's simple text (the sound diagnostic).
    virtual void SetStatusText(std::string_view text) = 0;
    // Handles every pending window message once; may re-enter the machine.
    virtual void PumpMessages() = 0;
    // The frame picture is complete: show it (and pace).
    virtual void PresentFrame() = 0;
    // Back from the game display to the log view.
    virtual void RestoreDisplay() = 0;
    // Polls joypad 1's input component; bit n is input state n (up, down, left, right,
    // buttons 1-4).
    virtual uint8_t PollInput1() = 0;
    virtual MidiService& Midi() = 0;
};
