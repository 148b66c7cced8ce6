#include "tools/headless_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "cartridge/header.h"
#include "cartridge/input_movie.h"
#include "cartridge/machine_state_file.h"
#include "machine/cheat_code.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"
#include "platform/byte_file.h"
#include "platform/cartridge_file.h"
#include "platform/midi_output.h"
#include "platform/snapshot_file.h"
#include "platform/wav_writer.h"
#include "sound/synth_sound.h"
#include "tools/headless_host.h"
#include "tools/trace_bus.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenTrace(const std::filesystem::path& path) {
    if (path.empty()) return nullptr;
    FilePtr file(std::fopen(path.c_str(), "w"));
    if (!file) throw std::runtime_error("Cannot create the trace file " + path.string());
    return file;
}

void CloseTrace(FilePtr file, const std::filesystem::path& path) {
    if (!file) return;
    const bool failed = std::ferror(file.get()) != 0;
    if (std::fclose(file.release()) != 0 || failed) {
        throw std::runtime_error("Cannot write the trace file " + path.string());
    }
}

}  // namespace

int RunHeadless(const HeadlessOptions& options) {
    // Without --midi or --midi-log no device opens, as on a system without MIDI output.
    std::unique_ptr<MidiCaptureService> capture;
    const std::unique_ptr<MidiService> silent = CreateMidiService("none");
    MidiService* midi = silent.get();
    if (options.midiLog || !options.midiFile.empty()) {
        std::function<void(uint32_t)> log;
        if (options.midiLog) log = [](uint32_t message) { std::printf("midi %08x\n", message); };
        capture = std::make_unique<MidiCaptureService>(std::move(log), options.midiFile);
        midi = capture.get();
    }

    FilePtr trace = OpenTrace(options.trace);
    HeadlessHost host(options, *midi, capture.get());
    auto machine = std::make_unique<Machine>(host);  // large: keep it off the stack
    host.Attach(*machine);
    machine->DrawEveryFrame = options.drawEveryFrame;
    machine->Devices = options.devices;
    machine->ModelKind = options.model;
    machine->RegionSetting = options.region;
    // The chip synthesis of the run, beside the MIDI translation.
    std::unique_ptr<SynthSound> synthSound;
    std::vector<int16_t> wav;
    if (!options.wavFile.empty()) {
        synthSound = std::make_unique<SynthSound>();
        // Room for the whole run at the slowest frame rate (50 Hz frames are the longest), so
        // that collecting a frame's samples never allocates. (The console model's frames vary
        // by a sample; its first is shorter.)
        wav.reserve(chip_sound::SamplesAfter(static_cast<uint64_t>(options.frames),
                                             chip_sound::kPalSynthTiming.FrameRateTimes10000) +
                    chip_sound::kMaxFrameSamples);
        host.AttachSynth(*synthSound, wav);
        machine->Sound = synthSound.get();
    }

    // The state says which model it was saved in: unless --model was given, the cartridge
    // starts in that one (a state of the other model is refused at the load).
    // A movie names its model: unless --model was given, the cartridge starts in that one.
    InputMovie movie;
    if (!options.movie.empty()) {
        movie = ReadMovieFile(options.movie);
        if (!options.modelGiven) machine->ModelKind = movie.Model;
        // Likewise what its ports held, unless a port or adapter option was given.
        if (!options.devicesGiven) machine->Devices = movie.Devices;
        if (!options.framesGiven) {
            host.SetFrameLimit(std::max<int64_t>(1, static_cast<int64_t>(movie.Frames.size())));
        }
    }
    std::vector<uint8_t> state;
    if (!options.loadState.empty()) {
        state = ReadStateFile(options.loadState);
        if (!options.modelGiven) {
            if (const auto model = StateModel(state)) machine->ModelKind = *model;
        }
        // Likewise its console, unless --region was given.
        if (options.region == RegionChoice::Auto) {
            if (const auto region = StateRegion(state))
                machine->RegionSetting = RegionChoiceOf(*region);
        }
    }

    if (!LoadCartridgeFile(*machine, options.rom)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", host.LastLogLine().c_str());
        return kExitRefused;
    }
    if (!StartLoadedCartridge(*machine)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s is not supported.\n", BoardName(machine->Cartridge).c_str());
        return kExitRefused;
    }
    machine->Running = true;
    if (!options.loadState.empty()) {
        const StateLoadResult loaded = LoadMachineState(*machine, state);
        if (!loaded) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", loaded.reason.c_str());
            return kExitRefused;
        }
    }
    if (!options.cheats.empty()) {
        std::vector<CheatCode> codes;
        std::string error;
        for (const std::string& text : options.cheats)
            codes.push_back(*ParseCheatCode(text, error));
        machine->Cheats.Set(*machine, codes);
    }
    if (!options.movie.empty()) {
        try {
            host.Player().Start(*machine, std::move(movie));
        } catch (const MovieError& error) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", error.what());
            return kExitRefused;
        }
    }
    // From the state as loaded: taken now, after the load, it would hold the line end the load
    // has already finished.
    if (!options.recordMovie.empty()) host.Recorder().Start(*machine, state);

    const auto started = std::chrono::steady_clock::now();
    if (machine->Model) {
        machine->Model->Run(trace.get());
    } else if (trace) {
        TracingBus(*machine, trace.get()).Run();
    } else {
        RunMachine(*machine);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    CloseTrace(std::move(trace), options.trace);
    if (!options.saveState.empty()) WriteStateFile(options.saveState, SaveMachineState(*machine));
    if (!options.recordMovie.empty()) {
        WriteMovieFile(options.recordMovie, host.Recorder().Finish());
    }
    if (!options.dump.empty()) WriteByteFile(options.dump, MemoryDump(*machine), "dump");

    // The picture outlives the discharge, as the snapshot command relies on.
    DischargeCartridge(*machine);
    if (capture) capture->Finish();
    if (!options.snapshot.empty()) {
        WriteSnapshot(options.snapshot, machine->FramePicture, machine->ColorTable);
    }
    if (synthSound) WriteWav(options.wavFile, wav, chip_sound::kSampleRate);
    if (options.stats) {
        const double fps =
            seconds.count() > 0 ? static_cast<double>(host.Frames()) / seconds.count() : 0.0;
        std::printf("frames=%lld drawn=%lld seconds=%.3f fps=%.1f\n",
                    static_cast<long long>(host.Frames()), static_cast<long long>(host.Drawn()),
                    seconds.count(), fps);
    }
    std::fflush(stdout);
    return kExitOk;
}
