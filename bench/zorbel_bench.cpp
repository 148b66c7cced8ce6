// Benchmarks of the hot paths: whole frames of our cartridges, the processor loop on its own,
// a full-frame render with sprites, a bank switch, and the chip synthesiser alone and beside the
// demo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "cartridge/machine_state_file.h"
#include "cartridge/mapper.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "processor/mf6502.h"
#include "shell/rewind.h"
#include "sound/chip_synth.h"
#include "sound/synth_sound.h"

namespace {

// Stops the run loop at every frame's message pump, so one CpuRun is one frame.
class FrameHost : public Host {
public:
    Machine* machine = nullptr;
    void PumpMessages() override {
        machine->Running = false;
        if (synth != nullptr)
            benchmark::DoNotOptimize(synth->EndFrame(samples, std::size(samples)));
    }
    ChipSynth* synth = nullptr;  // ended at each pump when attached
    int16_t samples[chip_sound::kMaxFrameSamples] = {};
};

struct LoadedMachine {
    FrameHost host;
    std::unique_ptr<Machine> machine;
};

std::unique_ptr<LoadedMachine> Load(const std::filesystem::path& rom,
                                    MachineModelKind model = MachineModelKind::Bands) {
    auto loaded = std::make_unique<LoadedMachine>();
    loaded->machine = std::make_unique<Machine>(loaded->host);
    loaded->host.machine = loaded->machine.get();
    loaded->machine->ModelKind = model;
    if (!BootCartridge(*loaded->machine, rom)) return nullptr;
    return loaded;
}

// Load, started from the temporary folder, since battery files land in the current folder;
// a refused cartridge skips the benchmark.
std::unique_ptr<LoadedMachine> LoadInScratch(benchmark::State& state,
                                             const std::filesystem::path& rom,
                                             MachineModelKind model = MachineModelKind::Bands) {
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    auto loaded = Load(rom, model);
    std::filesystem::current_path(cwd);
    if (!loaded) state.SkipWithError("cartridge refused");
    return loaded;
}

void BM_Frame(benchmark::State& state, std::filesystem::path rom, bool withSynth) {
    auto loaded = LoadInScratch(state, rom);
    if (!loaded) return;
    Machine& m = *loaded->machine;
    SynthSound synthSound;
    if (withSynth) {
        loaded->host.synth = &synthSound.Synth();
        m.Sound = &synthSound;
    }
    for (auto _ : state) {
        m.Running = true;
        CpuRun(m.Cpu, m);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A frame of the console model: every processor cycle and picture dot.
void BM_ConsoleFrame(benchmark::State& state, std::filesystem::path rom) {
    auto loaded = LoadInScratch(state, rom, MachineModelKind::Console);
    if (!loaded) return;
    Machine& m = *loaded->machine;
    for (auto _ : state) {
        m.Running = true;
        RunMachine(m);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// BM_Frame (or BM_ConsoleFrame) with the window's rewind recording: the state goes into the
// ring after each drawn frame (one in three), as TfrmNES::PumpMessages does.
void BM_FrameWithRewind(benchmark::State& state, std::filesystem::path rom,
                        MachineModelKind model) {
    auto loaded = LoadInScratch(state, rom, model);
    if (!loaded) return;
    Machine& m = *loaded->machine;
    RewindRing ring;
    ring.Allocate(m);
    for (auto _ : state) {
        m.Running = true;
        RunMachine(m);
        if (m.FrameSkip == 2) ring.Push(m);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (ring.Size() > 1)
        state.counters["delta bytes"] =
            static_cast<double>(ring.DeltaBytes()) / static_cast<double>(ring.Size() - 1);
}

// A bare processor over a flat 64 KB memory running a loop of common instructions.
struct FlatBus {
    uint8_t memory[0x10000] = {};
    int32_t linesLeft = 0;
    uint8_t BusFetch(uint16_t address) { return memory[address]; }
    uint8_t BusRead(uint16_t address) { return memory[address]; }
    void BusWrite(uint16_t address, uint8_t value) { memory[address] = value; }
    LineEvent LineTick() { return --linesLeft > 0 ? leNone : leStop; }
};

void BM_CpuRunTightLoop(benchmark::State& state) {
    auto bus = std::make_unique<FlatBus>();
    // $8000: LDA $10,X / CLC / ADC #$01 / STA $0200,X / INX / CPX #$40 / BNE $8000 / LDX #0 /
    //        JMP $8000
    const uint8_t program[] = {0xB5, 0x10, 0x18, 0x69, 0x01, 0x9D, 0x00, 0x02, 0xE8,
                               0xE0, 0x40, 0xD0, 0xF3, 0xA2, 0x00, 0x4C, 0x00, 0x80};
    std::copy(std::begin(program), std::end(program), bus->memory + 0x8000);
    bus->memory[0xFFFC] = 0x00;
    bus->memory[0xFFFD] = 0x80;
    CpuState cpu{};
    cpu.LineBudget = kCyclesPerLine;
    CpuReset(cpu, *bus);
    constexpr int32_t kLines = 244;
    for (auto _ : state) {
        bus->linesLeft = kLines;
        CpuRun(cpu, *bus);
    }
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLines * kCyclesPerLine,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuRunTightLoop);

// A full frame of background plus 64 sprites, from character RAM in video memory.
void BM_RenderFullFrame(benchmark::State& state) {
    FrameHost host;
    auto machine = std::make_unique<Machine>(host);
    host.machine = machine.get();
    Machine& m = *machine;
    uint32_t seed = 12345;
    for (auto& byte : m.VideoRam) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    for (int i = 0; i < 8; ++i) m.PpuPages[i] = m.VideoRam + i * 0x400;
    for (int s = 0; s < 64; ++s) {
        m.SpriteRam[s * 4] = static_cast<uint8_t>((s * 29) % 232);
        m.SpriteRam[s * 4 + 3] = static_cast<uint8_t>((s * 53) % 256);
    }
    m.PpuMask = 0x18;
    for (auto _ : state) {
        m.RenderBand(0, 238);
        benchmark::DoNotOptimize(m.FramePicture[100][100]);
    }
}
BENCHMARK(BM_RenderFullFrame);

void BM_BankSwitch(benchmark::State& state) {
    FrameHost host;
    auto machine = std::make_unique<Machine>(host);
    Machine& m = *machine;
    m.PrgCount = 16;
    m.PrgRom.assign(16 * 16384 + 1, 0);
    m.ChrCount = 16;
    m.ChrRom.assign(16 * 8192 + 1, 0);
    uint8_t bank = 0;
    for (auto _ : state) {
        SwitchPrg8k(m, 0x8000, bank);
        SwitchChr1k(m, 0x0400, bank);
        ++bank;
        benchmark::DoNotOptimize(m.CpuPages[4]);
    }
}
BENCHMARK(BM_BankSwitch);

// A machine to save and load: the demo after 30 frames (arg 0; arg 2 in the console model),
// or a 512 KB + 256 KB MMC3 image (arg 1), where the image's identity costs the most.
std::unique_ptr<LoadedMachine> StateMachine(int64_t kind) {
    if (kind != 1) {
        const auto cwd = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        auto loaded = Load(std::filesystem::path(ZORBEL_ROM_DIR) / "demo.nes",
                           kind == 2 ? MachineModelKind::Console : MachineModelKind::Bands);
        std::filesystem::current_path(cwd);
        if (loaded) {
            for (int frame = 0; frame < 30; ++frame) {
                loaded->machine->Running = true;
                RunMachine(*loaded->machine);
            }
        }
        return loaded;
    }
    auto loaded = std::make_unique<LoadedMachine>();
    loaded->machine = std::make_unique<Machine>(loaded->host);
    Machine& m = *loaded->machine;
    m.PrgCount = 32;
    m.ChrCount = 32;
    m.PrgRom.assign(32 * 16384 + 1, 0x5A);
    m.ChrRom.assign(32 * 8192 + 1, 0xA5);
    SetupMapper(m, 4);
    m.CurrentLine = kVblankLine;
    return loaded;
}

void BM_SaveState(benchmark::State& state) {
    auto loaded = StateMachine(state.range(0));
    if (!loaded) return state.SkipWithError("cartridge refused");
    // Reused, as by a rewind ring.
    std::vector<uint8_t> buffer(MachineStateSize(*loaded->machine));
    for (auto _ : state) {
        SaveMachineState(*loaded->machine, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_SaveState)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_LoadState(benchmark::State& state) {
    auto loaded = StateMachine(state.range(0));
    if (!loaded) return state.SkipWithError("cartridge refused");
    const std::vector<uint8_t> saved = SaveMachineState(*loaded->machine);
    for (auto _ : state) {
        if (!LoadMachineState(*loaded->machine, saved)) return state.SkipWithError("refused");
        benchmark::DoNotOptimize(loaded->machine->Cpu.PC);
    }
}
BENCHMARK(BM_LoadState)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One push into the rewind history, as after a drawn frame that moved the sprites and changed
// a few variables: every push compares the whole state with the newest one held (arg 0: the
// band model, arg 2: the console model).
void BM_RewindPush(benchmark::State& state) {
    auto loaded = StateMachine(state.range(0));
    if (!loaded) return state.SkipWithError("cartridge refused");
    Machine& m = *loaded->machine;
    RewindRing ring;
    ring.Allocate(m);
    state.counters["state bytes"] = static_cast<double>(ring.StateBytes());
    state.counters["storage bytes"] = static_cast<double>(ring.StorageBytes());
    uint8_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (size_t i = 0; i < 32; ++i) m.WorkRam[i * 61 % sizeof m.WorkRam] = tick;
        for (size_t i = 0; i < 64; i += 4) m.SpriteRam[i] = tick;
        ring.Push(m);
    }
}
BENCHMARK(BM_RewindPush)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The synthesiser alone for one frame with all four channels sounding (the noise at its
// busiest period, mixed per sample), its writes spread over the frame as a music routine's
// would not be: the worst case per frame. About 2.8 us (2.9 us when every sample stepped every
// channel and filter); README, Performance, Chip sound.
void BM_ChipSynthFrame(benchmark::State& state) {
    auto synth = std::make_unique<ChipSynth>();
    int16_t samples[chip_sound::kMaxFrameSamples];
    const uint8_t writes[][2] = {{0x15, 0x0F}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x00},
                                 {0x04, 0x7F}, {0x06, 0x20}, {0x07, 0x01}, {0x08, 0xFF},
                                 {0x0A, 0x80}, {0x0B, 0x00}, {0x0C, 0x3F}, {0x0E, 0x00},
                                 {0x0F, 0x00}};
    for (auto _ : state) {
        for (const auto& write : writes) {
            synth->Write(static_cast<uint16_t>(0x4000 + write[0]), write[1], 0);
        }
        benchmark::DoNotOptimize(synth->EndFrame(samples, std::size(samples)));
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChipSynthFrame);
}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path romDir = ZORBEL_ROM_DIR;
    std::vector<std::filesystem::path> roms;
    if (std::filesystem::is_directory(romDir)) {
        for (const auto& entry : std::filesystem::directory_iterator(romDir)) {
            if (entry.path().extension() == ".nes") roms.push_back(entry.path());
        }
    }
    std::sort(roms.begin(), roms.end());
    for (const auto& rom : roms) {
        benchmark::RegisterBenchmark(("BM_Frame/" + rom.stem().string()).c_str(), BM_Frame, rom,
                                     false);
    }
    for (const auto& rom : roms) {
        benchmark::RegisterBenchmark(("BM_ConsoleFrame/" + rom.stem().string()).c_str(),
                                     BM_ConsoleFrame, rom);
    }
    // The same frames recording the rewind history (one state alone: BM_SaveState).
    for (const auto& rom : roms) {
        benchmark::RegisterBenchmark(("BM_FrameWithRewind/" + rom.stem().string()).c_str(),
                                     BM_FrameWithRewind, rom, MachineModelKind::Bands);
    }
    for (const auto& rom : roms) {
        benchmark::RegisterBenchmark(("BM_ConsoleFrameWithRewind/" + rom.stem().string()).c_str(),
                                     BM_FrameWithRewind, rom, MachineModelKind::Console);
    }
    // The same frames with the chip synthesiser hearing the sound writes: about 5% more CPU
    // time than BM_Frame/demo (12% when every sample stepped every channel and filter) and 12%
    // more host instructions with the headless runner's WAV file (55%); README, Performance.
    for (const auto& rom : roms) {
        if (rom.stem() != "demo") continue;
        benchmark::RegisterBenchmark(("BM_FrameWithSynth/" + rom.stem().string()).c_str(), BM_Frame,
                                     rom, true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
