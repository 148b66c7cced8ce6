// Run-ahead on our cartridges in both models: the picture shown at each frame is the one the
// plain run shows N frames later (so a button press shows N frames sooner), while the real run
// (its memory at every frame, its MIDI messages) is the plain run's, frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge_start.h"
#include "cartridge/run_ahead.h"
#include "machine/machine.h"
#include "machine/machine_run.h"
#include "tests/support/log_midi.h"

namespace fs = std::filesystem;

namespace {

// The input component's bits (up, down, left, right, buttons 1-4).
constexpr uint8_t kRight = 0x08;
constexpr uint8_t kA = 0x10;
constexpr uint8_t kStart = 0x80;

using Picture = std::vector<uint8_t>;
using Memory = std::vector<uint8_t>;

// A front end as the window is one, with run-ahead: input from `script` (the input given from
// each pump on), every frame drawn.
class AheadHost : public Host {
public:
    AheadHost(std::function<uint8_t(int)> script, int aheadFrames, int frames)
        : script_(std::move(script)), aheadFrames_(aheadFrames), frames_(frames) {}

    void PumpMessages() override {
        if (ahead_.Active()) {
            ahead_.AheadPump(*machine);
            return;
        }
        ++pumps_;
        input_ = script_(pumps_);
        memories.emplace_back(machine->WorkRam, machine->WorkRam + sizeof machine->WorkRam);
        if (drawn_ && aheadFrames_ > 0) ahead_.Run(*machine, aheadFrames_);
        drawn_ = false;
        shown.emplace_back(&machine->FramePicture[0][0],
                           &machine->FramePicture[kLastPictureLine][kPictureWidth]);
        if (pumps_ >= frames_) machine->Running = false;
    }
    void PresentFrame() override {
        if (!ahead_.Active()) drawn_ = true;
    }
    uint8_t PollInput1() override { return input_; }
    MidiService& Midi() override { return midi; }

    Machine* machine = nullptr;
    std::vector<Picture> shown;    // the picture shown at each real frame's end
    std::vector<Memory> memories;  // work RAM at each real frame's end
    LogMidi midi;

private:
    std::function<uint8_t(int)> script_;
    int aheadFrames_;
    int frames_;
    int pumps_ = 0;
    uint8_t input_ = 0;
    bool drawn_ = false;
    RunAhead ahead_;
};

struct RunRecord {
    std::vector<Picture> shown;
    std::vector<Memory> memories;
    std::vector<uint32_t> midi;
};

RunRecord RunCartridge(const fs::path& rom, MachineModelKind model, int aheadFrames, int frames,
                       const std::function<uint8_t(int)>& script) {
    AheadHost host(script, aheadFrames, frames);
    auto machine = std::make_unique<Machine>(host);
    host.machine = machine.get();
    machine->ModelKind = model;
    machine->DrawEveryFrame = true;
    EXPECT_TRUE(BootCartridge(*machine, rom)) << rom;
    machine->Running = true;
    RunMachine(*machine);
    return {std::move(host.shown), std::move(host.memories), std::move(host.midi.messages)};
}

constexpr MachineModelKind kModels[] = {MachineModelKind::Bands, MachineModelKind::Console};

TEST(RunAhead, ShowsThePictureNFramesOnWhileTheRealRunStaysTheSame) {
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "cheat_test.nes";
    // Right held for a while, A tapped, then Right again to the end.
    const auto script = [](int pump) -> uint8_t {
        if (pump >= 20 && pump < 40) return kRight;
        if (pump >= 45 && pump < 48) return kA;
        if (pump >= 60) return kRight;
        return 0;
    };
    constexpr int kFrames = 90;
    for (const MachineModelKind model : kModels) {
        const RunRecord plain = RunCartridge(rom, model, 0, kFrames, script);
        for (const int n : {1, 2, 4}) {
            SCOPED_TRACE(std::string(MachineModelName(model)) + ", " + std::to_string(n) +
                         " frames ahead");
            const RunRecord ahead = RunCartridge(rom, model, n, kFrames, script);
            ASSERT_EQ(ahead.shown.size(), plain.shown.size());
            EXPECT_TRUE(ahead.memories == plain.memories) << "the real run changed";
            // Shown at index k (the pump of frame k + 1): the first frame run ahead takes the
            // input sampled before that pump, the others the input given in it (script(k + 1)),
            // which the plain run's frames take too unless it changes within them.
            int compared = 0;
            for (int k = 1; k + n < kFrames; ++k) {
                bool steady = true;
                for (int j = k + 1; j < k + n; ++j) steady = steady && script(j) == script(k + 1);
                if (!steady) continue;
                ++compared;
                EXPECT_EQ(ahead.shown[k], plain.shown[k + n]) << "frame " << k;
            }
            EXPECT_GT(compared, kFrames * 2 / 3);
            // The cartridge answers four frames late: the first press of Right changes the
            // picture n frames sooner.
            const auto firstChange = [](const std::vector<Picture>& pictures) {
                for (size_t k = 10; k < pictures.size(); ++k) {
                    if (pictures[k] != pictures[k - 1]) return static_cast<int>(k);
                }
                return -1;
            };
            ASSERT_GT(firstChange(plain.shown), n);
            EXPECT_EQ(firstChange(ahead.shown), firstChange(plain.shown) - n);
        }
    }
}

// The demo plays music and sound effects: the frames run ahead are never heard.
TEST(RunAhead, SoundComesFromTheRealFramesOnly) {
    const fs::path rom = fs::path(ZORBEL_ROM_DIR) / "demo.nes";
    const auto script = [](int pump) -> uint8_t {
        if (pump >= 30 && pump < 34) return kStart;
        if (pump >= 60 && pump < 100) return kRight;
        return 0;
    };
    for (const MachineModelKind model : kModels) {
        SCOPED_TRACE(MachineModelName(model));
        const RunRecord plain = RunCartridge(rom, model, 0, 150, script);
        const RunRecord ahead = RunCartridge(rom, model, 4, 150, script);
        ASSERT_FALSE(plain.midi.empty());
        EXPECT_EQ(ahead.midi, plain.midi);
        EXPECT_TRUE(ahead.memories == plain.memories);
    }
}

}  // namespace
