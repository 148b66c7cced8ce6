// The MIDI output service behind the machine's and the tone generator's MIDI handles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "machine/host.h"

// The backend named by the "MidiOutput" setting (compared without regard to case):
//   "synth" - the built-in FluidSynth synthesiser with the General MIDI SoundFont, played
//             through the first audio driver that starts (PulseAudio, PipeWire, ALSA, SDL2);
//   "alsa"  - an ALSA sequencer port "Zorbel:Zorbel MIDI out" to connect to a synthesiser;
//   "none"  - no device.
// The empty default, and any other value, selects "synth". Opens fail when the chosen
// backend has no device (no audio output, no sequencer), and the emulation then runs silent.
std::unique_ptr<MidiService> CreateMidiService(const std::string& setting);

// The headless runner's device: every open succeeds; each short message sent on an open handle
// goes to `log` (when set) and, unless it is not a valid MIDI message (a data byte above 127),
// into a type-0 Standard MIDI File timed by emulated frames (when `file` is not empty).
class MidiCaptureService : public MidiService {
public:
    MidiCaptureService(std::function<void(uint32_t)> log, std::filesystem::path file);
    ~MidiCaptureService() override;
    bool Open(MidiHandle& handle) override;
    void Reset(MidiHandle handle) override;
    void ShortMsg(MidiHandle handle, uint32_t message) override;
    void Close(MidiHandle handle) override;
    // One emulated frame has passed.
    void AdvanceFrame();
    // Writes the file (if any) with everything recorded so far, the track lasting until the
    // current frame. Throws std::runtime_error on failure. The destructor writes nothing.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
