// The built-in software synthesiser: FluidSynth with the General MIDI SoundFont Debian installs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_shared_service.h"

// Audio drivers tried in this order; the first that starts plays the music.
const std::vector<std::string>& DefaultAudioDrivers();

// The General MIDI SoundFont installed on this machine; empty when there is none.
std::filesystem::path FindGeneralMidiSoundFont();

// One FluidSynth synthesiser. Without StartAudio it renders only on request, into memory.
class FluidSynthEngine {
public:
    FluidSynthEngine();
    ~FluidSynthEngine();
    FluidSynthEngine(const FluidSynthEngine&) = delete;
    FluidSynthEngine& operator=(const FluidSynthEngine&) = delete;

    bool LoadSoundFont(const std::filesystem::path& file);
    // Starts the first of `drivers` that works; false when none does.
    bool StartAudio(const std::vector<std::string>& drivers);
    // A valid channel message, status in the lowest byte.
    void Send(uint32_t message);
    void Silence();
    // Renders `frames` stereo frames, interleaved left/right. Only without a running driver.
    std::vector<float> Render(int frames);
    double SampleRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The synthesiser as a shared service's device: starts only when an audio driver and the
// SoundFont are both there.
class FluidSynthDevice : public MidiDevice {
public:
    explicit FluidSynthDevice(std::vector<std::string> drivers = DefaultAudioDrivers());
    ~FluidSynthDevice() override;
    bool Start() override;
    void Send(uint32_t message) override;
    void Silence() override;

private:
    std::vector<std::string> drivers_;
    std::unique_ptr<FluidSynthEngine> engine_;
};
