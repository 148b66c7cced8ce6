// The MIDI output service behind the machine's and the tone generator's MIDI handles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "machine/host.h"

// The backend named by the "MidiOutput" setting; empty means the built-in synthesiser.
std::unique_ptr<MidiService> CreateMidiService(const std::string& setting);

// The headless runner's device: every open succeeds; each short message goes to `log` (when
// set) and into a type-0 Standard MIDI File timed by emulated frames (when `file` is not empty).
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
    // Writes the file (if any). Throws std::runtime_error on failure.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
