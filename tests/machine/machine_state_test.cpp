// State files on our cartridges: a state loaded inside the message pump makes the run repeat
// itself exactly (picture, MIDI, whole machine) on both run loops, and every kind of bad state
// is refused with the machine untouched.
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
#include "cartridge/machine_state_file.h"
#include "machine/machine.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

// Records every MIDI message; a device is always present.
class LogMidi : public MidiService {
public:
    bool Open(MidiHandle& handle) override {
        handle = 1;
        return true;
    }
    void Reset(MidiHandle) override {}
    void ShortMsg(MidiHandle, uint32_t message) override { messages.push_back(message); }
    void Close(MidiHandle) override {}
    std::vector<uint32_t> messages;
};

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
    MidiService& Midi() override { return midi; }

    int pumps = 0;
    uint8_t input = 0;
    std::function<void()> onPump;
    LogMidi midi;
};

// Our cartridge started as the window starts it, the MIDI output open.
struct Cartridge {
    StateHost host;
    std::unique_ptr<Machine> owner = std::make_unique<Machine>(host);
    Machine& m = *owner;

    explicit Cartridge(const fs::path& rom) {
        EXPECT_TRUE(LoadCartridge(m, rom) && PrepareCartridge(m)) << rom;
        m.ResetMachine();
        m.MidiOut = std::make_unique<MidiHandle>();
        m.MidiOpen = host.midi.Open(*m.MidiOut);
    }
    void Run(bool windowed) {
        m.Running = true;
        if (windowed) {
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

// From frame N: save, run M frames; then load inside the pump and run the same M frames again
// with the same joypad input. Both stretches end with the same picture, MIDI and machine.
TEST_F(StateTest, LoadingInThePumpRepeatsTheRunOnEveryCartridgeAndBothLoops) {
    constexpr int kN = 50;
    constexpr int kM = 31;  // not a whole number of frame-skip cycles
    const auto roms = OurCartridges();
    ASSERT_GE(roms.size(), 7u) << "no cartridges in " << ZORBEL_ROM_DIR;
    for (const auto& rom : roms) {
        for (const bool windowed : {true, false}) {
            SCOPED_TRACE(rom.filename().string() + (windowed ? " windowed" : " on the record"));
            fs::remove_all(scratch_);
            fs::create_directories(scratch_);
            Cartridge c(rom);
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
// comes back byte for byte, whatever that machine held before.
TEST_F(StateTest, AStateLoadedIntoAnotherMachineSavesBackUnchanged) {
    for (const auto& rom : OurCartridges()) {
        SCOPED_TRACE(rom.filename().string());
        Cartridge source(rom);
        source.RunFrames(45);
        const auto saved = SaveMachineState(source.m);
        Cartridge other(rom);
        std::vector<uint8_t> again;
        other.host.onPump = [&] {
            if (other.host.pumps < 2) return;
            EXPECT_TRUE(LoadMachineState(other.m, saved));
            again = SaveMachineState(other.m);
            other.m.Running = false;
        };
        other.Run(true);
        EXPECT_TRUE(again == saved);
    }
}

// Outside a run loop a load finishes the line end itself: the next CpuRun goes on from there.
TEST_F(StateTest, LoadingOutsideARunLoopGoesOnWhereTheSavedRunWent) {
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "demo.nes";
    Cartridge straight(rom);
    std::vector<uint8_t> saved;
    straight.host.onPump = [&] {
        if (straight.host.pumps == 40) saved = SaveMachineState(straight.m);
        if (straight.host.pumps == 60) straight.m.Running = false;
    };
    straight.Run(true);

    Cartridge resumed(rom);
    resumed.RunFrames(3);
    ASSERT_TRUE(LoadMachineState(resumed.m, saved));
    resumed.host.pumps = 0;
    resumed.RunFrames(20);
    EXPECT_EQ(DrawnRows(resumed.m), DrawnRows(straight.m));
    EXPECT_TRUE(SaveMachineState(resumed.m) == SaveMachineState(straight.m));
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
    version[8] = 2;
    expectRefused(version, Status::UnsupportedVersion, "State file version 2 is not supported");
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

TEST_F(StateTest, StateFilesRoundTripAndFileErrorsAreNotRefusals) {
    Cartridge c(fs::path(ZORBEL_ROM_DIR) / "nrom_test.nes");
    c.RunFrames(10);
    const auto state = SaveMachineState(c.m);
    WriteStateFile("game.state", state);
    EXPECT_EQ(ReadStateFile("game.state"), state);
    // Longer files are read one byte past a state, enough to be refused as such.
    std::vector<uint8_t> big(3 * kMachineStateSize, 0x55);
    WriteStateFile("big.state", big);
    EXPECT_EQ(ReadStateFile("big.state").size(), kMachineStateSize + 1);

    EXPECT_THROW(ReadStateFile("missing.state"), CartridgeFileError);
    EXPECT_THROW(WriteStateFile("no-such-folder/game.state", state), CartridgeFileError);
}

}  // namespace
