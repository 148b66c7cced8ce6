// State files on our cartridges: a state loaded inside the message pump makes the run repeat
// itself exactly (picture, MIDI, whole machine) on both of the band model's run loops and in the
// console model, and every kind of bad state is refused with the machine untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/cartridge_start.h"
#include "cartridge/machine_state_file.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "machine/memory_dump.h"
#include "tests/support/log_midi.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

class StateHost : public Host {
public:
    void AddLog(std::string_view) override {}
    void SetStatusText(std::string_view) override {}
    void PumpMessages() override {
        ++pumps;
        if (onPump) onPump();
    }
    void PresentFrame() override {}
    void RestoreDisplay() override {}
    uint8_t PollInput1() override { return input; }
    void PollInput(InputFrame& frame) override {
        Host::PollInput(frame);
        if (onPoll) onPoll(frame);
    }
    MidiService& Midi() override { return midi; }

    int pumps = 0;
    uint8_t input = 0;
    std::function<void()> onPump;
    std::function<void(InputFrame&)> onPoll;  // the other devices' input, when set
    LogMidi midi;
};

using Model = MachineModelKind;

// Our cartridge started as the window starts it, the MIDI output open.
struct Cartridge {
    StateHost host;
    std::unique_ptr<Machine> owner = std::make_unique<Machine>(host);
    Machine& m = *owner;

    explicit Cartridge(const fs::path& rom, Model model = Model::Bands) {
        if (model == Model::Console) {
            m.ModelKind = model;
            EXPECT_TRUE(BootCartridge(m, rom)) << rom;
            return;
        }
        EXPECT_TRUE(LoadCartridge(m, rom) && PrepareCartridge(m)) << rom;
        m.ResetMachine();
        m.MidiOut = std::make_unique<MidiHandle>();
        m.MidiOpen = host.midi.Open(*m.MidiOut);
    }
    // `windowed`: the band model's run loop with the code windows, else on the processor
    // record; the console model has one.
    void Run(bool windowed = true) {
        m.Running = true;
        if (m.Model) {
            RunMachine(m);
        } else if (windowed) {
            CpuRun(m.Cpu, m);
        } else {
            PlainBus bus{m};
            CpuRun(m.Cpu, bus);
        }
    }
    // Runs until the message pump of frame `frames`.
    void RunFrames(int frames) {
        host.onPump = [this, frames] {
            if (host.pumps >= frames) m.Running = false;
        };
        Run(true);
    }
};

// The rows every drawn frame paints (the last row keeps what an earlier frame left there).
std::vector<uint8_t> DrawnRows(const Machine& m) {
    return {&m.FramePicture[0][0], &m.FramePicture[kLastPictureLine][kPictureWidth]};
}

std::vector<fs::path> OurCartridges() {
    std::vector<fs::path> roms;
    for (const auto& entry : fs::directory_iterator(ZORBEL_ROM_DIR)) {
        if (entry.path().extension() == ".nes") roms.push_back(entry.path());
    }
    std::sort(roms.begin(), roms.end());
    return roms;
}

// The battery cartridge reads and writes its file in the current folder: keep it apart.
class StateTest : public ::testing::Test {
protected:
    CurrentScratchFolder folder_;
    const fs::path scratch_ = folder_.path();
};

constexpr uint32_t kAllNotesOff[] = {0x7BB0, 0x7BB1, 0x7BB2, 0x7BB3};

// The band model's two run loops and the console model.
struct RunWay {
    const char* name;
    Model model;
    bool windowed;
};
constexpr RunWay kRunWays[] = {
    {.name = " windowed", .model = Model::Bands, .windowed = true},
    {.name = " on the record", .model = Model::Bands, .windowed = false},
    {.name = " in the console model", .model = Model::Console, .windowed = true},
};
constexpr Model kModels[] = {Model::Bands, Model::Console};

// From frame N: save, run M frames; then load inside the pump and run the same M frames again
// with the same joypad input. Both stretches end with the same picture, MIDI and machine.
TEST_F(StateTest, LoadingInThePumpRepeatsTheRunOnEveryCartridgeAndBothModels) {
    constexpr int kN = 50;
    constexpr int kM = 31;  // not a whole number of frame-skip cycles
    const auto roms = OurCartridges();
    ASSERT_GE(roms.size(), 7u) << "no cartridges in " << ZORBEL_ROM_DIR;
    for (const auto& rom : roms) {
        for (const RunWay& way : kRunWays) {
            const bool windowed = way.windowed;
            SCOPED_TRACE(rom.filename().string() + way.name);
            fs::remove_all(scratch_);
            fs::create_directories(scratch_);
            Cartridge c(rom, way.model);
            std::vector<uint8_t> saved, firstEnd, secondEnd, picture1, picture2;
            std::vector<uint32_t> midi1, midi2, silence;
            StateLoadResult loaded;
            int legStart = 0;
            c.host.onPump = [&] {
                Machine& m = c.m;
                const int pumps = c.host.pumps;
                if (pumps == kN) {
                    saved = SaveMachineState(m);
                    legStart = kN;
                    c.host.midi.messages.clear();
                } else if (pumps == kN + kM) {
                    firstEnd = SaveMachineState(m);
                    picture1 = DrawnRows(m);
                    midi1 = c.host.midi.messages;
                    c.host.midi.messages.clear();
                    loaded = LoadMachineState(m, saved);
                    silence = c.host.midi.messages;
                    c.host.midi.messages.clear();
                    legStart = kN + kM;
                } else if (pumps == kN + 2 * kM) {
                    secondEnd = SaveMachineState(m);
                    picture2 = DrawnRows(m);
                    midi2 = c.host.midi.messages;
                    m.Running = false;
                }
                // Buttons as a function of the frames since the state: both stretches alike.
                c.host.input = static_cast<uint8_t>(((pumps - legStart) / 4) * 37);
            };
            c.Run(windowed);
            ASSERT_TRUE(loaded) << loaded.reason;
            EXPECT_EQ(silence,
                      std::vector<uint32_t>(std::begin(kAllNotesOff), std::end(kAllNotesOff)));
            EXPECT_EQ(picture1, picture2);
            EXPECT_EQ(midi1, midi2);
            EXPECT_TRUE(firstEnd == secondEnd) << "the whole machine differs after the stretch";
            EXPECT_FALSE(saved == firstEnd) << "the cartridge stood still";
        }
    }
}

// Every field reaches the other machine: loaded in its pump and saved again at once, a state
// comes back byte for byte, whatever that machine held before, and the memory a program sees
// (the name tables through the loaded mirroring included) is the saved machine's.
TEST_F(StateTest, AStateLoadedIntoAnotherMachineSavesBackUnchanged) {
    for (const auto& rom : OurCartridges()) {
        for (const Model model : kModels) {
            SCOPED_TRACE(rom.filename().string() + " " + MachineModelName(model));
            Cartridge source(rom, model);
            source.RunFrames(45);
            const auto saved = SaveMachineState(source.m);
            const auto dump = MemoryDump(source.m);
            Cartridge other(rom, model);
            std::vector<uint8_t> again, otherDump;
            other.host.onPump = [&] {
                if (other.host.pumps < 2) return;
                // The other mirroring until the load: the loaded one must be wired.
                other.m.Mirroring ^= 1;
                other.m.Mapper.Mmc1Regs[0] ^= 1;
                EXPECT_TRUE(LoadMachineState(other.m, saved));
                again = SaveMachineState(other.m);
                otherDump = MemoryDump(other.m);
                other.m.Running = false;
            };
            other.Run(true);
            EXPECT_TRUE(again == saved);
            EXPECT_TRUE(otherDump == dump);
        }
    }
}

// Outside a run loop a load finishes the band model's line end itself: the next run goes on
// from there, in either model.
TEST_F(StateTest, LoadingOutsideARunLoopGoesOnWhereTheSavedRunWent) {
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "demo.nes";
    for (const Model model : kModels) {
        SCOPED_TRACE(MachineModelName(model));
        Cartridge straight(rom, model);
        std::vector<uint8_t> saved;
        straight.host.onPump = [&] {
            if (straight.host.pumps == 40) saved = SaveMachineState(straight.m);
            if (straight.host.pumps == 60) straight.m.Running = false;
        };
        straight.Run(true);

        Cartridge resumed(rom, model);
        resumed.RunFrames(3);
        ASSERT_TRUE(LoadMachineState(resumed.m, saved));
        resumed.host.pumps = 0;
        resumed.RunFrames(20);
        EXPECT_EQ(DrawnRows(resumed.m), DrawnRows(straight.m));
        EXPECT_TRUE(SaveMachineState(resumed.m) == SaveMachineState(straight.m));
    }
}

// Sets a little-endian u32 and seals the state again, as a crafted file would be.
std::vector<uint8_t> Crafted(const Machine& m, std::vector<uint8_t> state, size_t at,
                             std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), state.begin() + static_cast<std::ptrdiff_t>(at));
    SealMachineState(m, state);
    return state;
}

std::vector<uint8_t> Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

TEST_F(StateTest, BadStatesAreRefusedWithTheirReasonAndChangeNothing) {
    using Status = StateLoadResult::Status;
    const fs::path roms = ZORBEL_ROM_DIR;
    Cartridge source(roms / "mmc1_test.nes");
    source.RunFrames(20);
    const auto state = SaveMachineState(source.m);
    ASSERT_EQ(state.size(), kMachineStateSize);

    Cartridge target(roms / "mmc1_test.nes");
    target.RunFrames(7);
    const auto before = SaveMachineState(target.m);
    const auto expectRefused = [&](const std::vector<uint8_t>& bad, Status status,
                                   const std::string& reason) {
        const StateLoadResult result = LoadMachineState(target.m, bad);
        EXPECT_EQ(result.status, status);
        if (!reason.empty()) {
            EXPECT_EQ(result.reason, reason);
        }
        EXPECT_TRUE(SaveMachineState(target.m) == before) << "a refused state changed the machine";
    };

    Cartridge other(roms / "mmc3_test.nes");
    other.RunFrames(5);
    expectRefused(SaveMachineState(other.m), Status::OtherCartridge,
                  "State is for another cartridge");

    auto version = state;
    version[8] = 4;
    expectRefused(version, Status::UnsupportedVersion, "State file version 4 is not supported");
    expectRefused({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, Status::Damaged,
                  "State file is damaged (not a Zorbel state)");
    auto longer = state;
    longer.push_back(0);
    expectRefused(longer, Status::Damaged, "State file is damaged (longer than a state)");

    for (size_t length = 0; length < state.size(); ++length) {
        SCOPED_TRACE(length);
        expectRefused({state.begin(), state.begin() + static_cast<std::ptrdiff_t>(length)},
                      Status::Truncated, "State file is truncated");
        if (HasFailure()) break;
    }
    // Every byte flipped: the checksum (or, before it, the magic or version) catches it.
    for (size_t at = 0; at < state.size(); ++at) {
        SCOPED_TRACE(at);
        auto flipped = state;
        flipped[at] ^= static_cast<uint8_t>(at % 2 ? 0x01 : 0x80);
        EXPECT_FALSE(LoadMachineState(target.m, flipped));
        if (HasFailure()) break;
    }
    EXPECT_TRUE(SaveMachineState(target.m) == before);

    // Well sealed but holding what no machine can: page entries out of their memory, of no
    // memory, or missing; values out of range.
    const size_t prg4 = kMachineStatePagesOffset + 4 * 5;
    const size_t chr0 = kMachineStatePagesOffset + 8 * 5;
    const uint32_t prgSize = static_cast<uint32_t>(target.m.PrgRom.size());
    struct Case {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {.name = "program window past the ROM's end",
         .at = prg4 + 1,
         .bytes = Le32(prgSize - 0x1000),
         .reason = "State file is damaged (program page table)"},
        {.name = "program window of no memory",
         .at = prg4,
         .bytes = {0, 0, 0, 0, 0},
         .reason = "State file is damaged (program page table)"},
        {.name = "program window of an unknown memory",
         .at = prg4,
         .bytes = {9},
         .reason = "State file is damaged (program page table)"},
        {.name = "pattern window past video RAM",
         .at = chr0,
         .bytes = {static_cast<uint8_t>(StateMemory::VideoRam), 0x01, 0x3C, 0, 0},
         .reason = "State file is damaged (pattern page table)"},
        {.name = "work RAM shown from its middle",
         .at = kMachineStatePagesOffset,
         .bytes = {static_cast<uint8_t>(StateMemory::WorkRam), 0x00, 0x04, 0, 0},
         .reason = "State file is damaged (program page table)"},
        {.name = "line counter",
         .at = kMachineStateHeaderSize + 21 + 13,
         .bytes = Le32(100),
         .reason = "State file is damaged (line counter)"},
        {.name = "flag byte",
         .at = kMachineStateHeaderSize + 21 + 6,
         .bytes = {2},
         .reason = "State file is damaged (flag)"},
        {.name = "frame skip",
         .at = kMachineStateHeaderSize + 21 + 13 + 8,
         .bytes = Le32(7),
         .reason = "State file is damaged (frame skip)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(Crafted(target.m, state, c.at, c.bytes), Status::Damaged, c.reason);
    }

    // The same crafting with an entry that stays inside its memory is taken as it is.
    const auto moved = Crafted(target.m, state, prg4 + 1, Le32(0x2000));
    ASSERT_TRUE(LoadMachineState(target.m, moved));
    EXPECT_EQ(target.m.CpuPages[4], target.m.PrgRom.data() + 0x2000);
}

// A state of either model goes only into a game running in that model; the model's own state
// is checked as the rest is. Each refusal leaves the game as it was.
TEST_F(StateTest, StatesOfTheOtherModelOrWithABadModelStateAreRefused) {
    using Status = StateLoadResult::Status;
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "mmc3_test.nes";
    Cartridge bandSource(rom, Model::Bands);
    bandSource.RunFrames(20);
    const auto bandState = SaveMachineState(bandSource.m);
    Cartridge consoleSource(rom, Model::Console);
    consoleSource.RunFrames(20);
    const auto consoleState = SaveMachineState(consoleSource.m);
    ASSERT_GT(consoleState.size(), kMachineStateSize);
    ASSERT_EQ(consoleState.size(), MachineStateSize(consoleSource.m));
    EXPECT_EQ(StateModel(consoleState), Model::Console);
    EXPECT_EQ(StateModel(bandState), Model::Bands);

    const size_t modelSize = consoleState.size() - kMachineStateSize;
    const auto sealed = [&](std::vector<uint8_t> state) {
        SealMachineState(bandSource.m, state);
        return state;
    };
    // The model's own state, every byte set: no picture unit is on line 65,535.
    auto wrecked = consoleState;
    std::fill(wrecked.end() - 8 - static_cast<std::ptrdiff_t>(modelSize), wrecked.end() - 8, 0xFF);
    // A model state four bytes longer, as another layout of the chips' blocks would be.
    auto longer = consoleState;
    longer.insert(longer.end() - 8, 4, 0);
    const auto longerSize = Le32(static_cast<uint32_t>(modelSize + 4));
    std::copy(longerSize.begin(), longerSize.end(), longer.begin() + kMachineStateModelOffset + 1);
    auto bandWithSize = bandState;
    bandWithSize[kMachineStateModelOffset + 1] = 1;
    auto unknownModel = consoleState;
    unknownModel[kMachineStateModelOffset] = 2;

    struct Case {
        const char* name;
        Model target;
        std::vector<uint8_t> state;
        Status status;
        const char* reason;
    };
    const Case cases[] = {
        {.name = "console state, band game",
         .target = Model::Bands,
         .state = consoleState,
         .status = Status::OtherModel,
         .reason = "State was saved in the console model"},
        {.name = "band state, console game",
         .target = Model::Console,
         .state = bandState,
         .status = Status::OtherModel,
         .reason = "State was saved in the band model"},
        {.name = "model state out of range",
         .target = Model::Console,
         .state = sealed(wrecked),
         .status = Status::Damaged,
         .reason = "State file is damaged (console model state)"},
        {.name = "model state of another size",
         .target = Model::Console,
         .state = sealed(longer),
         .status = Status::UnsupportedVersion,
         .reason = "State was saved by another version of the console model"},
        {.name = "band state with a model state size",
         .target = Model::Bands,
         .state = sealed(bandWithSize),
         .status = Status::Damaged,
         .reason = "State file is damaged (model state size)"},
        {.name = "unknown model",
         .target = Model::Console,
         .state = sealed(unknownModel),
         .status = Status::Damaged,
         .reason = "State file is damaged (model)"},
        {.name = "console state without its last model byte",
         .target = Model::Console,
         .state = {consoleState.begin(), consoleState.end() - 9},
         .status = Status::Truncated,
         .reason = "State file is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cartridge target(rom, c.target);
        target.RunFrames(7);
        const auto before = SaveMachineState(target.m);
        const StateLoadResult result = LoadMachineState(target.m, c.state);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(SaveMachineState(target.m) == before) << "a refused state changed the game";
        // And the game goes on as if nothing had been offered.
        target.host.pumps = 0;
        target.RunFrames(3);
        Cartridge untouched(rom, c.target);
        untouched.RunFrames(7);
        untouched.host.pumps = 0;
        untouched.RunFrames(3);
        EXPECT_TRUE(SaveMachineState(target.m) == SaveMachineState(untouched.m));
    }
}

// Version 2 is version 3 without the input block at the fields' end, version 1 version 2's
// band-model layout without the model fields: such files still load (version 1 into the band
// model only), with the other devices at rest.
TEST_F(StateTest, StatesOfVersions1And2StillLoad) {
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "mmc1_test.nes";
    for (const Model model : kModels) {
        SCOPED_TRACE(MachineModelName(model));
        Cartridge source(rom, model);
        source.RunFrames(33);
        const auto state = SaveMachineState(source.m);
        const auto inputBlock = state.begin() + kMachineStatePagesOffset -
                                static_cast<std::ptrdiff_t>(kMachineStateInputSize);
        auto version2 = state;
        version2.erase(version2.begin() + (inputBlock - state.begin()),
                       version2.begin() + kMachineStatePagesOffset);
        version2[8] = 2;
        SealMachineState(source.m, version2);
        auto version1 = version2;
        version1.erase(version1.begin() + kMachineStateModelOffset,
                       version1.begin() + kMachineStateHeaderSize);
        version1[8] = 1;
        SealMachineState(source.m, version1);
        EXPECT_EQ(StateModel(version1), Model::Bands);
        EXPECT_EQ(StateModel(version2), model);

        // Loaded in the pump and saved again at once: the same machine, now as version 3, after
        // a pump whose input the old state does not hold; the ports' registers (which the band
        // model's strobe loads for plain joypads too, unread) cleared.
        auto expected = state;
        std::fill_n(expected.begin() + kMachineStatePagesOffset - 12, 12, 0);
        SealMachineState(source.m, expected);
        const bool bands = model == Model::Bands;
        using States = std::vector<std::vector<uint8_t>>;
        for (const auto& old : bands ? States{version1, version2} : States{version2}) {
            Cartridge target(rom, model);
            StateLoadResult loaded;
            std::vector<uint8_t> again;
            target.host.onPoll = [](InputFrame& input) {
                input.Pads[3] = 0x81;
                input.ZapperX = 7;
                input.ZapperY = 9;
            };
            target.host.onPump = [&] {
                if (target.host.pumps < 5) return;
                loaded = LoadMachineState(target.m, old);
                again = SaveMachineState(target.m);
                target.m.Running = false;
            };
            target.Run();
            ASSERT_TRUE(loaded) << loaded.reason;
            EXPECT_TRUE(again == expected);
            EXPECT_EQ(target.m.Input, InputFrame{});
        }
    }
    Cartridge console(rom, Model::Console);
    console.RunFrames(5);
    Cartridge bands(rom);
    bands.RunFrames(5);
    auto version1 = SaveMachineState(bands.m);
    version1.erase(version1.begin() + kMachineStatePagesOffset -
                       static_cast<std::ptrdiff_t>(kMachineStateInputSize),
                   version1.begin() + kMachineStatePagesOffset);
    version1.erase(version1.begin() + kMachineStateModelOffset,
                   version1.begin() + kMachineStateHeaderSize);
    version1[8] = 1;
    SealMachineState(bands.m, version1);
    EXPECT_EQ(LoadMachineState(console.m, version1).reason, "State was saved in the band model");
}

// The input of every device is in a state: a state loaded in the pump gives the rest of the
// frame the input it was taken with (run-ahead and rewind go back to states mid-run), and the
// run after it repeats itself exactly with joypads 3 and 4, the Zapper and the Arkanoid
// controller plugged in, in both models.
TEST_F(StateTest, TheInputOfEveryDeviceComesBackWithAState) {
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "input_test.nes";
    const InputSetup setups[] = {
        {.Ports = {PortDevice::Joypad, PortDevice::Zapper},
         .Adapter = FourPlayerAdapter::FourScore},
        {.Ports = {PortDevice::Zapper, PortDevice::Arkanoid},
         .Adapter = FourPlayerAdapter::Famicom},
    };
    constexpr int kN = 20;
    constexpr int kM = 13;
    for (const Model model : kModels) {
        for (const InputSetup& setup : setups) {
            SCOPED_TRACE(std::string(MachineModelName(model)) + " " +
                         PortDeviceName(setup.Ports[0]) + "+" + PortDeviceName(setup.Ports[1]));
            Cartridge c(rom, model);
            c.m.Devices = setup;
            int legStart = 0;
            // Every device's input as a function of the frames since the state: both stretches
            // alike, and unlike the frame the state was taken in.
            c.host.onPoll = [&](InputFrame& input) {
                const int k = c.host.pumps - legStart;
                input.Pads[0] = static_cast<uint8_t>(k * 29);
                input.Pads[2] = static_cast<uint8_t>(k * 37);
                input.Pads[3] = static_cast<uint8_t>(k * 53 + 1);
                input.ZapperX = static_cast<int16_t>(k % 3 == 0 ? kAimOffScreen : 136);
                input.ZapperY = static_cast<int16_t>(k % 3 == 0 ? kAimOffScreen : 72);
                input.ZapperTrigger = k % 2 == 1;
                input.ArkanoidPosition = static_cast<uint8_t>(k * 41);
                input.ArkanoidFire = k % 4 == 1;
            };
            std::vector<uint8_t> saved, firstEnd, secondEnd, dump1, dump2;
            InputFrame savedInput, loadedInput;
            StateLoadResult loaded;
            c.host.onPump = [&] {
                Machine& m = c.m;
                if (c.host.pumps == kN) {
                    saved = SaveMachineState(m);
                    savedInput = m.Input;
                    legStart = kN;
                } else if (c.host.pumps == kN + kM) {
                    firstEnd = SaveMachineState(m);
                    dump1 = MemoryDump(m);
                    loaded = LoadMachineState(m, saved);
                    loadedInput = m.Input;
                    legStart = kN + kM;
                } else if (c.host.pumps == kN + 2 * kM) {
                    secondEnd = SaveMachineState(m);
                    dump2 = MemoryDump(m);
                    m.Running = false;
                }
            };
            c.Run();
            ASSERT_TRUE(loaded) << loaded.reason;
            EXPECT_EQ(loadedInput, savedInput);
            EXPECT_NE(savedInput, InputFrame{});
            EXPECT_TRUE(dump1 == dump2) << "the cartridge read other input after the load";
            EXPECT_TRUE(firstEnd == secondEnd) << "the whole machine differs after the stretch";
        }
    }
}

// A state's Zapper aims on the picture or away from it.
TEST_F(StateTest, AStateWithTheZapperAimedOffThePictureIsRefused) {
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "input_test.nes";
    Cartridge c(rom);
    c.RunFrames(3);
    const auto state = SaveMachineState(c.m);
    const size_t aimX = kMachineStatePagesOffset - kMachineStateInputSize + 2;
    for (const auto& [at, value] : {std::pair{aimX, 256}, {aimX, -2}, {aimX + 2, 240}}) {
        const auto bad = Crafted(c.m, state, at,
                                 {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
        EXPECT_EQ(LoadMachineState(c.m, bad).reason, "State file is damaged (Zapper aim)");
    }
    EXPECT_TRUE(LoadMachineState(c.m, Crafted(c.m, state, aimX, {255, 0})));
}

TEST_F(StateTest, StateFilesRoundTripAndFileErrorsAreNotRefusals) {
    Cartridge c(fs::path(ZORBEL_ROM_DIR) / "nrom_test.nes");
    c.RunFrames(10);
    const auto state = SaveMachineState(c.m);
    WriteStateFile("game.state", state);
    EXPECT_EQ(ReadStateFile("game.state"), state);
    // Longer files are read one byte past the largest state, enough to be refused as such.
    std::vector<uint8_t> big(2 * kMachineStateSizeLimit, 0x55);
    WriteStateFile("big.state", big);
    EXPECT_EQ(ReadStateFile("big.state").size(), kMachineStateSizeLimit + 1);

    EXPECT_THROW(ReadStateFile("missing.state"), CartridgeFileError);
    EXPECT_THROW(WriteStateFile("no-such-folder/game.state", state), CartridgeFileError);
}

}  // namespace
