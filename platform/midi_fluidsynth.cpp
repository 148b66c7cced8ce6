#include "platform/midi_fluidsynth.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <cstdio>
#include <set>
#include <stdexcept>

#include "platform/midi_alsa_quiet.h"

namespace {

// The synthesiser's default gain is quiet for a handful of voices.
constexpr double kGain = 0.4;

void DropFluidLog(int, const char*, void*) {}

// Trying drivers one by one makes FluidSynth and ALSA report every failure; the caller says
// once what it means instead.
class QuietFluidSynth {
public:
    QuietFluidSynth() {
        for (int level : kLevels) fluid_set_log_function(level, DropFluidLog, nullptr);
    }
    ~QuietFluidSynth() {
        for (int level : kLevels)
            fluid_set_log_function(level, fluid_default_log_function, nullptr);
    }
    QuietFluidSynth(const QuietFluidSynth&) = delete;
    QuietFluidSynth& operator=(const QuietFluidSynth&) = delete;

private:
    static constexpr int kLevels[] = {FLUID_ERR, FLUID_WARN, FLUID_INFO};
    QuietAlsa alsa_;
};

void CollectOption(void* data, const char*, const char* option) {
    static_cast<std::set<std::string>*>(data)->insert(option);
}

}  // namespace

const std::vector<std::string>& DefaultAudioDrivers() {
    // PipeWire desktops answer through their PulseAudio server; names a build of FluidSynth
    // lacks are skipped.
    static const std::vector<std::string> drivers = {"pulseaudio", "pipewire", "alsa", "sdl2"};
    return drivers;
}

std::filesystem::path FindGeneralMidiSoundFont() {
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/soundfonts/default.sf2",
    };
    for (const char* candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

struct FluidSynthEngine::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    bool sdlAudio = false;  // we initialised SDL's audio subsystem for the sdl2 driver
};

FluidSynthEngine::FluidSynthEngine() : impl_(std::make_unique<Impl>()) {
    impl_->settings = new_fluid_settings();
    if (impl_->settings == nullptr) throw std::runtime_error("FluidSynth: no settings");
    fluid_settings_setnum(impl_->settings, "synth.gain", kGain);
    impl_->synth = new_fluid_synth(impl_->settings);
    if (impl_->synth == nullptr) {
        delete_fluid_settings(impl_->settings);
        throw std::runtime_error("FluidSynth: cannot create the synthesiser");
    }
}

FluidSynthEngine::~FluidSynthEngine() {
    // The driver calls into the synthesiser from its own thread: it goes first.
    if (impl_->driver != nullptr) delete_fluid_audio_driver(impl_->driver);
    if (impl_->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete_fluid_synth(impl_->synth);
    delete_fluid_settings(impl_->settings);
}

bool FluidSynthEngine::LoadSoundFont(const std::filesystem::path& file) {
    return fluid_synth_sfload(impl_->synth, file.c_str(), 1) != FLUID_FAILED;
}

bool FluidSynthEngine::StartAudio(const std::vector<std::string>& drivers) {
    if (impl_->driver != nullptr) return true;
    std::set<std::string> available;
    fluid_settings_foreach_option(impl_->settings, "audio.driver", &available, CollectOption);
    QuietFluidSynth quiet;
    for (const std::string& name : drivers) {
        if (!available.contains(name)) continue;  // not built into this FluidSynth
        if (fluid_settings_setstr(impl_->settings, "audio.driver", name.c_str()) != FLUID_OK) {
            continue;
        }
        // FluidSynth's SDL2 driver expects the application to bring SDL's audio up.
        const bool sdl = name == "sdl2";
        if (sdl && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
        impl_->driver = new_fluid_audio_driver(impl_->settings, impl_->synth);
        if (impl_->driver != nullptr) {
            impl_->sdlAudio = sdl;
            return true;
        }
        if (sdl) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return false;
}

void FluidSynthEngine::Send(uint32_t message) {
    fluid_synth_t* synth = impl_->synth;
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>((message >> 8) & 0x7F);
    const int data2 = static_cast<int>((message >> 16) & 0x7F);
    switch (message & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
        case 0x90: fluid_synth_noteon(synth, channel, data1, data2); break;  // 0 = note-off
        case 0xA0: fluid_synth_key_pressure(synth, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
        case 0xC0: fluid_synth_program_change(synth, channel, data1); break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, data1); break;
        case 0xE0: fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7)); break;
        default: break;
    }
}

void FluidSynthEngine::Silence() {
    const int channels = fluid_synth_count_midi_channels(impl_->synth);
    for (int channel = 0; channel < channels; ++channel) {
        fluid_synth_cc(impl_->synth, channel, 64, 0);  // sustain pedal up
        fluid_synth_all_notes_off(impl_->synth, channel);
    }
}

std::vector<float> FluidSynthEngine::Render(int frames) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    if (frames > 0) {
        fluid_synth_write_float(impl_->synth, frames, samples.data(), 0, 2, samples.data(), 1, 2);
    }
    return samples;
}

double FluidSynthEngine::SampleRate() const {
    double rate = 0;
    fluid_settings_getnum(impl_->settings, "synth.sample-rate", &rate);
    return rate;
}

FluidSynthDevice::FluidSynthDevice(std::vector<std::string> drivers)
    : drivers_(std::move(drivers)) {}

FluidSynthDevice::~FluidSynthDevice() = default;

bool FluidSynthDevice::Start() {
    try {
        auto engine = std::make_unique<FluidSynthEngine>();
        // The driver first: without audio there is no point loading 140 MB of samples.
        if (!engine->StartAudio(drivers_)) {
            std::fputs(
                "Zorbel: no audio output for the built-in synthesiser; the music is "
                "silent.\n",
                stderr);
            return false;
        }
        const std::filesystem::path soundFont = FindGeneralMidiSoundFont();
        if (soundFont.empty() || !engine->LoadSoundFont(soundFont)) {
            std::fputs(
                "Zorbel: no General MIDI SoundFont (install fluid-soundfont-gm); the music "
                "is silent.\n",
                stderr);
            return false;
        }
        engine_ = std::move(engine);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void FluidSynthDevice::Send(uint32_t message) {
    if (engine_) engine_->Send(message);
}

void FluidSynthDevice::Silence() {
    if (engine_) engine_->Silence();
}
