// Save states, rewind and fast-forward in the real window, offscreen, with the frame-counting
// test cartridge, in both models. Keys are sent as key events; everything waits on emulated
// frames.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "cartridge/cartridge_start.h"
#include "cartridge/machine_state_file.h"
#include "machine/machine_run.h"
#include "shell/muting_midi.h"
#include "shell/setting_form.h"
#include "shell/settings.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_host.h"
#include "window_fixture.h"

namespace {

class StateWindowTest : public HomeWindowTest {
protected:
    std::vector<uint8_t> StateNow() { return SaveMachineState(M()); }
    void Activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// The same commands in each model.
class StateWindowModelTest : public StateWindowTest,
                             public ::testing::WithParamInterface<MachineModelKind> {
protected:
    void SetUp() override {
        StateWindowTest::SetUp();
        M().ModelKind = GetParam();
    }
    QString Game() { return MakeRom("game.nes", WarmUpImage()); }
};
INSTANTIATE_TEST_SUITE_P(BothModels, StateWindowModelTest,
                         ::testing::Values(MachineModelKind::Bands, MachineModelKind::Console),
                         [](const auto& row) { return std::string(MachineModelName(row.param)); });

TEST_P(StateWindowModelTest, SaveThenLoadGoesBackDuringPlayAndWhilePaused) {
    int savedFrames = -1, framesBeforeLoad = -1, framesAfterLoad = -1;
    During(12, [&] {
        savedFrames = Frames();
        QTest::keyClick(window.get(), Qt::Key_F5);
        During(12, [&] {
            framesBeforeLoad = Frames();
            QTest::keyClick(window.get(), Qt::Key_F7);
            framesAfterLoad = Frames();
            During(6, [&] { window->mnuPauseClick(); });
        });
    });
    window->StartCartridge(Game());

    EXPECT_GT(framesBeforeLoad, savedFrames + 10);
    EXPECT_EQ(framesAfterLoad, savedFrames);
    EXPECT_GT(Frames(), savedFrames);  // and the game went on from there
    const QString path = window->StateFilePath(0);
    EXPECT_TRUE(path.startsWith(home.path() + "/.qttest/share/Quillmark/Zorbel/states/game-"));
    EXPECT_TRUE(QFileInfo::exists(path));
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(Log().contains(QStringLiteral("State saved in slot 0 (\"%1\").").arg(name)));
    EXPECT_TRUE(Log().contains(QStringLiteral("State loaded from slot 0 (\"%1\").").arg(name)));

    // Paused: the load resumes the game from the state, in a run loop of its own.
    During(6, [&] { window->mnuPauseClick(); });
    window->mnuLoadStateClick();
    EXPECT_FALSE(M().Running);
    EXPECT_GE(Frames(), savedFrames + 5);
    EXPECT_LT(Frames(), savedFrames + 12);
    EXPECT_EQ(Boots(), 1);
    EXPECT_EQ(window->MaxRunDepth(), 1);
    EXPECT_EQ(window->RunDepth(), 0);
}

TEST_F(StateWindowTest, ChosenSlotIsShownStoredAndNamesTheFile) {
    window->mnuCPUClick();
    EXPECT_TRUE(window->StateSlotItems[0]->isChecked());
    EXPECT_EQ(window->StateSlotPanel->text(), "Slot 0");
    window->StateSlotItems[7]->trigger();
    EXPECT_EQ(window->StateSlotPanel->text(), "Slot 7");
    StartAndPause(MakeRom("game.nes"));
    window->mnuSaveStateClick();
    const QString path = window->StateFilePath(7);
    EXPECT_TRUE(path.endsWith(
        QStringLiteral("/game-%1-slot7.state").arg(ImageIdentity(M()), 16, 16, QLatin1Char('0'))));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(window->StateFilePath(0)));

    window->mnuFreeROMClick();
    window.reset();  // writes the settings
    EXPECT_EQ(QSettings("Quillmark", "Zorbel").value("StateSlot").toInt(), 7);
    window = std::make_unique<TfrmNES>();
    EXPECT_TRUE(window->StateSlotItems[7]->isChecked());
    EXPECT_EQ(window->StateSlotPanel->text(), "Slot 7");
}

TEST_F(StateWindowTest, RefusedStatesShowTheReasonAndLeaveTheGameAsItWas) {
    // A state of another game, kept in slot 1 of this one.
    std::vector<uint8_t> otherImage = TestImage();
    otherImage[16 + 0x100] = 0xEA;
    StartAndPause(MakeRom("other.nes", otherImage));
    const std::vector<uint8_t> otherState = StateNow();
    // A state of this game in the console model, offered to it in the band model.
    M().ModelKind = MachineModelKind::Console;
    StartAndPause(MakeRom("game.nes"));
    const std::vector<uint8_t> consoleState = StateNow();
    M().ModelKind = MachineModelKind::Bands;
    StartAndPause(MakeRom("game.nes"));
    std::vector<uint8_t> damaged = StateNow();
    damaged[kMachineStatePagesOffset + 200] ^= 0x55;
    const std::vector<uint8_t> truncated(damaged.begin(), damaged.begin() + 1000);
    std::filesystem::create_directories(
        std::filesystem::path(window->StateFilePath(0).toStdString()).parent_path());

    struct Case {
        const char* name;
        int slot;
        std::vector<uint8_t> bytes;  // empty: no file
        const char* reason;
    };
    const Case cases[] = {
        {.name = "other game", .slot = 1, .bytes = otherState, .reason = "another cartridge"},
        {.name = "damaged", .slot = 2, .bytes = damaged, .reason = "damaged"},
        {.name = "truncated", .slot = 3, .bytes = truncated, .reason = "truncated"},
        {.name = "none saved", .slot = 4, .bytes = {}, .reason = "holds no saved state"},
        {.name = "console model",
         .slot = 5,
         .bytes = consoleState,
         .reason = "State was saved in the console model"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (!row.bytes.empty()) WriteFile(window->StateFilePath(row.slot).toStdString(), row.bytes);
        window->SelectStateSlot(row.slot);
        DialogLog dialogs;
        std::vector<uint8_t> before, after;
        int framesAfter = -1;
        During(3, [&] {
            before = StateNow();
            window->mnuLoadStateClick();  // the box shows inside the pump
            after = StateNow();
            framesAfter = Frames();
            During(3, [&] { window->mnuPauseClick(); });
        });
        window->mnuPauseClick();  // Run
        EXPECT_EQ(before, after);
        EXPECT_GT(Frames(), framesAfter);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(row.reason)) << dialogs.messages[0].toStdString();
        EXPECT_FALSE(Log().contains("State loaded"));
    }
    EXPECT_EQ(window->MaxRunDepth(), 1);
}

TEST_F(StateWindowTest, StateCommandsNeedACartridge) {
    window->mnuCPUClick();
    EXPECT_FALSE(window->mnuSaveState->isEnabled());
    EXPECT_FALSE(window->mnuLoadState->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F5);
    QTest::keyClick(window.get(), Qt::Key_F7);
    window->mnuSaveStateClick();
    EXPECT_FALSE(Log().contains("State"));
    EXPECT_EQ(window->RunDepth(), 0);
    EXPECT_FALSE(QDir(home.path() + "/.qttest/share/Quillmark/Zorbel/states").exists());

    StartAndPause(MakeRom("game.nes"));
    window->mnuCPUClick();
    EXPECT_TRUE(window->mnuSaveState->isEnabled());
    EXPECT_TRUE(window->mnuLoadState->isEnabled());
    window->mnuFreeROMClick();
    window->mnuCPUClick();
    EXPECT_FALSE(window->mnuSaveState->isEnabled());
    EXPECT_FALSE(window->mnuLoadState->isEnabled());
}

TEST_P(StateWindowModelTest, HoldingBackspaceRunsBackAndReleasingGoesOn) {
    Activate();
    int framesAtPress = -1, framesAtRelease = -1, presentsAtPress = 0, presentsAtRelease = 0;
    bool rewinding = false;
    During(90, [&] {
        framesAtPress = Frames();
        presentsAtPress = window->PresentCount();
        QTest::keyPress(window.get(), Qt::Key_Backspace);
        During(15, [&] {
            rewinding = window->Rewinding();
            framesAtRelease = Frames();
            presentsAtRelease = window->PresentCount();
            QTest::keyRelease(window.get(), Qt::Key_Backspace);
            During(12, [&] { window->mnuPauseClick(); });
        });
    });
    window->StartCartridge(Game());

    EXPECT_TRUE(rewinding);
    // Each pump goes back one drawn frame (three frames) and runs one: two frames back a pump.
    EXPECT_LE(framesAtRelease, framesAtPress - 20);
    EXPECT_GE(presentsAtRelease - presentsAtPress, 12);  // each step back is shown
    EXPECT_FALSE(window->Rewinding());
    EXPECT_GT(Frames(), framesAtRelease + 10);
    const RewindRing& ring = window->RewindHistory();
    EXPECT_EQ(ring.StateBytes(), MachineStateSize(M()));
    EXPECT_EQ(ring.Capacity(), kRewindStates);
    EXPECT_GT(ring.StorageBytes(), kRewindStates * ring.StateBytes());
    EXPECT_LE(ring.StorageBytes(), kRewindBytesLimit);
}

TEST_F(StateWindowTest, RewindRingKeepsTheNewestStatesNewestFirst) {
    // A short ring filled past its capacity: the oldest states went.
    RewindRing ring(4);
    StartAndPause(MakeRom("game.nes"), 3);
    ring.Allocate(M());
    std::vector<int> pushed;
    for (int i = 0; i < 6; ++i) {
        M().SaveRam[1] = static_cast<uint8_t>(10 + i);
        ring.Push(M());
        pushed.push_back(10 + i);
    }
    EXPECT_EQ(ring.Size(), 4u);
    std::vector<int> back;
    while (ring.Size() > 0) {
        ASSERT_TRUE(LoadMachineState(M(), ring.Newest()));
        back.push_back(M().SaveRam[1]);
        ring.DropNewest();
    }
    EXPECT_EQ(back, (std::vector<int>{15, 14, 13, 12}));
}

TEST_F(StateWindowTest, RewindRingGivesBackEveryStateByteForByte) {
    // The ring keeps older states as changed blocks: small changes, whole memories rewritten
    // (every block changed, so the byte ring wraps), changes at a memory's first and last
    // bytes, and no change at all must all come back exactly.
    RewindRing ring(8);
    StartAndPause(MakeRom("game.nes"), 3);
    ring.Allocate(M());
    std::vector<std::vector<uint8_t>> pushed;
    uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    for (int i = 0; i < 30; ++i) {
        switch (i % 5) {
            case 0: M().WorkRam[random() % sizeof M().WorkRam] = random(); break;
            case 1:
                for (uint8_t& byte : M().VideoRam) byte = random();
                for (uint8_t& byte : M().SaveRam) byte = random();
                break;
            case 2:
                M().SpriteRam[255] = random();
                M().WorkRam[0] = random();
                break;
            case 3: break;
            case 4: M().Cpu.A = random(); break;
        }
        ring.Push(M());
        pushed.push_back(StateNow());
    }
    ASSERT_EQ(ring.Size(), 8u);
    for (size_t back = 0; back < 8; ++back) {
        SCOPED_TRACE(back);
        const auto newest = ring.Newest();
        EXPECT_TRUE(
            std::equal(newest.begin(), newest.end(), pushed[pushed.size() - 1 - back].begin()));
        ring.DropNewest();
    }
    EXPECT_EQ(ring.Size(), 0u);
}

// A machine of its own in the given model, running the frame-counting cartridge.
struct RingMachine {
    CurrentScratchFolder folder;  // the cartridge and its battery file
    TestHost host;
    std::unique_ptr<Machine> owner = std::make_unique<Machine>(host);
    Machine& m = *owner;
    explicit RingMachine(MachineModelKind model) {
        WriteFile("game.nes", WarmUpImage());
        m.ModelKind = model;
        EXPECT_TRUE(BootCartridge(m, "game.nes"));
    }
    // Runs `frames` frames, calling `atPump` in each frame's message pump.
    void Run(int frames, const std::function<void()>& atPump) {
        host.pumps = 0;
        host.onPump = [&] {
            atPump();
            if (host.pumps >= frames) m.Running = false;
        };
        m.Running = true;
        RunMachine(m);
    }
};

// The console model's states through the ring: each step back gives the state pushed then,
// byte for byte, a load makes the machine that state, and the game goes on from the oldest as
// it went the first time.
TEST(RewindRing, ConsoleModelStatesComeBackAndTheRunRepeatsFromThem) {
    RingMachine console(MachineModelKind::Console);
    Machine& m = console.m;
    RewindRing ring(8);
    ASSERT_TRUE(ring.Allocate(m));
    std::vector<std::vector<uint8_t>> pushed;
    console.Run(12, [&] {
        ring.Push(m);
        pushed.push_back(SaveMachineState(m));
    });
    ASSERT_EQ(ring.Size(), 8u);
    ASSERT_GE(m.SaveRam[1], 8) << "the game counts its frames";
    for (size_t back = 0; back < 8; ++back) {
        SCOPED_TRACE(back);
        const auto newest = ring.Newest();
        const std::vector<uint8_t>& then = pushed[pushed.size() - 1 - back];
        ASSERT_TRUE(std::equal(newest.begin(), newest.end(), then.begin(), then.end()));
        ASSERT_TRUE(LoadMachineState(m, newest));
        EXPECT_TRUE(SaveMachineState(m) == then);
        if (ring.Size() > 1) ring.DropNewest();
    }
    std::vector<std::vector<uint8_t>> again;
    console.Run(7, [&] { again.push_back(SaveMachineState(m)); });
    EXPECT_TRUE(again == std::vector<std::vector<uint8_t>>(pushed.begin() + 5, pushed.end()));
}

// The storage is sized for the model in use, under the ceiling, with fewer states only when the
// ceiling asks for it; a game in the other model gets storage of its own, and no states of the
// model the ring does not hold.
TEST(RewindRing, StorageFitsTheModelInUseUnderTheCeiling) {
    RingMachine console(MachineModelKind::Console);
    RingMachine bands(MachineModelKind::Bands);
    RewindRing ring;
    ASSERT_TRUE(ring.Allocate(console.m));
    EXPECT_FALSE(ring.Allocate(console.m));  // already held
    EXPECT_EQ(ring.StateBytes(), MachineStateSize(console.m));
    EXPECT_GT(ring.StateBytes(), kMachineStateSize);
    EXPECT_EQ(ring.Capacity(), kRewindStates);
    EXPECT_LE(ring.StorageBytes(), kRewindBytesLimit);
    ring.Push(console.m);
    EXPECT_EQ(ring.Size(), 1u);

    ASSERT_TRUE(ring.Allocate(bands.m));
    EXPECT_EQ(ring.Size(), 0u);
    EXPECT_EQ(ring.StateBytes(), kMachineStateSize);
    ring.Push(console.m);
    EXPECT_EQ(ring.Size(), 0u);
    ring.Push(bands.m);
    EXPECT_EQ(ring.Size(), 1u);

    for (Machine* m : {&console.m, &bands.m}) {
        RewindRing huge(1'000'000);
        ASSERT_TRUE(huge.Allocate(*m));
        EXPECT_LT(huge.Capacity(), 1'000'000u);
        EXPECT_LE(huge.StorageBytes(), kRewindBytesLimit);
        // No room left for one more state.
        EXPECT_GT(huge.StorageBytes() + RewindDeltaLimit(huge.StateBytes()) + 2 * sizeof(size_t),
                  kRewindBytesLimit);
    }
}

TEST_F(StateWindowTest, RewindSettingOffAndJoypadBindingsLeaveTheKeysAlone) {
    Activate();
    struct Case {
        const char* name;
        bool rewindSetting;
        int32_t padKey;  // bound to joypad 1's A
        Qt::Key key;
    };
    const Case cases[] = {
        {.name = "rewind off", .rewindSetting = false, .padKey = 33, .key = Qt::Key_Backspace},
        {.name = "Backspace on A", .rewindSetting = true, .padKey = 8, .key = Qt::Key_Backspace},
        {.name = "Tab on A", .rewindSetting = true, .padKey = 9, .key = Qt::Key_Tab},
    };
    const QString rom = MakeRom("game.nes");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        M().RewindEnabled = row.rewindSetting;
        M().Pad1Keys[4] = row.padKey;
        ApplyBindings(M(), window->DXInput1, window->DXInput2);
        int framesAtPress = -1, framesLater = -1;
        int64_t pacedAtPress = 0, pacedLater = 0;
        bool timeKeyActed = true;
        uint8_t input = 0;
        During(30, [&] {
            framesAtPress = Frames();
            pacedAtPress = window->PacedFrames();
            QTest::keyPress(window.get(), row.key);
            During(9, [&] {
                framesLater = Frames();
                pacedLater = window->PacedFrames();
                timeKeyActed = window->Rewinding() || window->FastForwarding();
                input = window->PollInput1();
                QTest::keyRelease(window.get(), row.key);
                window->mnuPauseClick();
            });
        });
        window->StartCartridge(rom);
        EXPECT_FALSE(timeKeyActed);
        EXPECT_GT(framesLater, framesAtPress);
        EXPECT_GT(pacedLater, pacedAtPress);
        EXPECT_EQ(input & (1 << 4), row.padKey == 33 ? 0 : 1 << 4);
        EXPECT_EQ(window->RewindHistory().Allocated(), row.rewindSetting);
    }
}

TEST_F(StateWindowTest, HoldingTabRunsUnpacedAndReleasingPacesAgain) {
    Activate();
    int64_t pacedFast = 0, pacedHeld = 0, pacedAfter = 0;
    int pumpsFast = 0, pumpsHeld = 0, presentsFast = 0, presentsHeld = 0;
    bool fastAtStart = false, fast = false, fastAfter = true;
    During(12, [&] {
        QTest::keyPress(window.get(), Qt::Key_Tab);
        During(1, [&] {  // the pump after the press has seen it
            fastAtStart = window->FastForwarding();
            pacedFast = window->PacedFrames();
            pumpsFast = window->PumpCount();
            presentsFast = window->PresentCount();
            During(60, [&] {
                fast = window->FastForwarding();
                pacedHeld = window->PacedFrames();
                pumpsHeld = window->PumpCount();
                presentsHeld = window->PresentCount();
                QTest::keyRelease(window.get(), Qt::Key_Tab);
                During(12, [&] {
                    fastAfter = window->FastForwarding();
                    pacedAfter = window->PacedFrames();
                    window->mnuPauseClick();
                });
            });
        });
    });
    window->StartCartridge(MakeRom("game.nes"));

    EXPECT_TRUE(fastAtStart);
    EXPECT_TRUE(fast);
    EXPECT_GE(pumpsHeld - pumpsFast, 60);
    EXPECT_EQ(pacedHeld, pacedFast);  // no frame waited for while fast
    // At most the drawn frames (one in three) are shown; fewer once they come faster than 60/s.
    EXPECT_LE(presentsHeld - presentsFast, (pumpsHeld - pumpsFast + 2) / 3);
    EXPECT_FALSE(fastAfter);
    EXPECT_GT(pacedAfter, pacedHeld);
}

TEST(MutingMidi, DropsOnlyNoteOnsWhileMuted) {
    struct Recorder final : MidiService {
        ~Recorder() override { Retire(); }
        bool Open(MidiHandle& handle) override { return handle = 1, true; }
        void Reset(MidiHandle) override {}
        void ShortMsg(MidiHandle, uint32_t message) override { sent.push_back(message); }
        void Close(MidiHandle) override {}
        std::vector<uint32_t> sent;
    } recorder;
    MutingMidiService muting(
        [](void* owner) -> MidiService& { return *static_cast<Recorder*>(owner); }, &recorder);
    const uint32_t noteOn = 0x90 | (60 << 8) | (100 << 16);
    const uint32_t zeroVelocityOn = 0x91 | (60 << 8);
    const uint32_t noteOff = 0x80 | (60 << 8);
    const uint32_t program = 0xC0 | (0x49 << 8);
    muting.ShortMsg(1, noteOn);
    muting.SetMuted(true);
    for (uint32_t message : {noteOn, zeroVelocityOn, noteOff, program}) muting.ShortMsg(1, message);
    muting.SetMuted(false);
    muting.ShortMsg(1, noteOn);
    EXPECT_EQ(recorder.sent,
              (std::vector<uint32_t>{noteOn, zeroVelocityOn, noteOff, program, noteOn}));
}

TEST_F(StateWindowTest, RewindCheckBoxShowsAndStoresTheSetting) {
    M().RewindEnabled = false;
    TfrmSetting dialog(M(), {}, {});
    EXPECT_FALSE(dialog.ckRewind->isChecked());
    dialog.ckRewind->setChecked(true);
    dialog.btnOKClick();
    EXPECT_TRUE(M().RewindEnabled);
    window.reset();
    EXPECT_EQ(QSettings("Quillmark", "Zorbel").value("Rewind").toInt(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    ShellTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
