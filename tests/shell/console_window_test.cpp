// The window with both machine models: the Emulation choice reaching a start, the status bar
// and the log naming the model, starts, resets and frees from inside a run in either model,
// the console model's colours on screen and in snapshots, the on-screen messages in full screen
// and fast-forward. Everything waits on emulated frames; the messages' time is a test clock.
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <fstream>
#include <iterator>

#include "machine/palette.h"
#include "platform/dx_draw.h"
#include "platform/sdl_audio_output.h"
#include "shell/setting_form.h"
#include "window_fixture.h"

namespace {

using Kind = MachineModelKind;

class ModelWindowTest : public HomeWindowTest {
protected:
    void NewWindow(Kind kind) {
        window = std::make_unique<TfrmNES>();
        window->show();
        M().ModelKind = kind;
    }
    // Pauses once the cartridge `fileName` has counted `frames` frames of its own; whatever
    // runs is paused after 600 frames, so a wrong start fails instead of hanging.
    void PauseOnceItCounts(const std::string& fileName, int frames) {
        auto* timer = new QTimer(window.get());
        timer->setInterval(0);
        auto firstSeen = std::make_shared<int>(-1);
        QObject::connect(timer, &QTimer::timeout, window.get(),
                         [this, timer, fileName, frames, firstSeen] {
                             if (window->RunDepth() == 0 || !M().Running) return;
                             if (*firstSeen < 0) *firstSeen = window->PumpCount();
                             const bool there = M().RomFileName == fileName && Frames() >= frames;
                             if (!there && window->PumpCount() < *firstSeen + 600) return;
                             timer->stop();
                             timer->deleteLater();
                             window->mnuPauseClick();
                         });
        timer->start();
    }
    QString Panel() const { return window->ModelPanel->text(); }
    void Activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// The bitmap's colour table (blue, green, red, 0 per entry) as 0x00RRGGBB values.
std::array<uint32_t, 256> BitmapColours(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::array<uint32_t, 256> table{};
    for (size_t i = 0; i < table.size() && 54 + 4 * i + 2 < bytes.size(); ++i) {
        const uint8_t* entry = &bytes[54 + 4 * i];
        table[i] = uint32_t{entry[2]} << 16 | uint32_t{entry[1]} << 8 | entry[0];
    }
    return table;
}

// The choice made in the Configuration dialog is the model the next start runs; the status bar
// and the log name it, the display and the snapshot take the machine's colours, and a free
// clears the field.
TEST_F(ModelWindowTest, EachModelStartsFromTheDialogsChoiceAndShowsItself) {
    qputenv("SDL_AUDIODRIVER", "dummy");
    struct Case {
        int choice;  // the dialog's entry
        Kind kind;
        const char* panel;
        const char* logged;
    };
    const Case cases[] = {
        {1, Kind::Console, "Console", "Emulation: console model."},
        {0, Kind::Bands, "Bands", "Emulation: band model."},
    };
    std::array<uint32_t, 256> bandColours{};
    SetupColorTable(bandColours);
    const QString rom = MakeRom("game.nes", WarmUpImage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        ModalDriver dialog([&](QWidget* modal) {
            auto* setting = qobject_cast<TfrmSetting*>(modal);
            ASSERT_NE(setting, nullptr);
            EXPECT_EQ(setting->cbEmulation->count(), 2);
            setting->cbEmulation->setCurrentIndex(c.choice);
            setting->btnOK->click();
        });
        window->mnuInputClick();
        EXPECT_EQ(M().ModelKind, c.kind);
        EXPECT_TRUE(Panel().isEmpty());
        M().SoundOutput = "chip";  // the synthesiser hears the console model's writes too

        StartAndPause(rom, 20);
        EXPECT_EQ(M().Model != nullptr, c.kind == Kind::Console);
        EXPECT_EQ(Panel(), c.panel);
        EXPECT_TRUE(window->ModelPanel->isVisible());
        EXPECT_TRUE(Log().contains(QStringLiteral("6502 engine started.\n%1").arg(c.logged)));
        EXPECT_GT(Frames(), 10);
        EXPECT_EQ(Boots(), 1);
        EXPECT_EQ(window->MaxRunDepth(), 1);
        ASSERT_NE(window->AudioOutput(), nullptr);
        EXPECT_GE(window->AudioOutput()->SamplesQueued(), 798);

        // The display's palette and the snapshot are the machine's table: the console model's
        // own decoded colours, the band model's fixed palette.
        EXPECT_EQ(window->dxDraw->ColorTable, M().ColorTable);
        EXPECT_EQ(M().ColorTable == bandColours, c.kind == Kind::Bands);
        const auto shot = Folder() / (std::string(c.panel) + ".bmp");
        window->SaveSnapshotTo(QString::fromStdString(shot.string()));
        EXPECT_EQ(BitmapColours(shot), M().ColorTable);

        window->mnuFreeROMClick();
        EXPECT_TRUE(Panel().isEmpty());
    }
}

// Commands that start a cartridge from inside a run: the run of the model that was replaced
// ends and the window goes on with the new one, in one run loop, whichever the two models are.
TEST_F(ModelWindowTest, StartsFromInsideARunGoOnInTheNewModel) {
    struct Case {
        const char* what;
        Kind first;
        Kind second;
        std::function<void(TfrmNES&, const QString&)> start;
    };
    const auto load = [](TfrmNES& form, const QString& path) { form.LoadChosenFile(path); };
    const auto recent = [this](TfrmNES& form, const QString& path) {
        M().RecentFiles = {path.toStdString()};
        form.mnuFileClick();
        form.MRU[0]->trigger();
    };
    const auto drop = [](TfrmNES& form, const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);  // loads from the event loop, in a later pump
    };
    const auto twice = [this](TfrmNES& form, const QString& path) {
        // The first start's model is retired again by the second while its run is below.
        form.StartCartridge(MakeRom("between.nes", WarmUpImage()));
        form.StartCartridge(path);
    };
    const Case cases[] = {
        {"dropped, bands to console", Kind::Bands, Kind::Console, drop},
        {"recent entry, console to bands", Kind::Console, Kind::Bands, recent},
        {"loaded, console to console", Kind::Console, Kind::Console, load},
        {"two starts in one pump, console", Kind::Console, Kind::Console, twice},
    };
    const QString first = MakeRom("first.nes", WarmUpImage());
    const QString second = MakeRom("second.nes", WarmUpImage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewWindow(c.first);
        During(12, [&] {
            EXPECT_EQ(M().Model != nullptr, c.first == Kind::Console);
            M().ModelKind = c.second;
            c.start(*window, second);
        });
        PauseOnceItCounts("second.nes", 12);
        window->StartCartridge(first);

        EXPECT_EQ(M().RomFileName, "second.nes");
        EXPECT_EQ(M().Model != nullptr, c.second == Kind::Console);
        EXPECT_GE(Frames(), 12);
        EXPECT_EQ(Boots(), 1);
        EXPECT_EQ(Panel(), c.second == Kind::Console ? "Console" : "Bands");
        EXPECT_EQ(window->RunDepth(), 0);
        EXPECT_EQ(window->MaxRunDepth(), 1);
    }
}

// Reset in the console model presses the console's reset button: while paused the game starts
// over and runs; during play the run below takes it and goes on, never nesting a loop. Free
// during play ends the run.
TEST_F(ModelWindowTest, ResetAndFreeInTheConsoleModel) {
    M().ModelKind = Kind::Console;
    StartAndPause(MakeRom("game.nes", WarmUpImage()));
    ASSERT_EQ(Boots(), 1);

    During(6, [&] { window->mnuPauseClick(); });
    window->mnuResetClick();  // while paused
    EXPECT_EQ(Boots(), 2);
    EXPECT_FALSE(M().Running);

    int resets = 0;
    std::function<void()> again = [&] {
        if (++resets <= 5) {
            window->mnuResetClick();
            During(2, again);
        } else {
            window->mnuPauseClick();
        }
    };
    During(3, again);
    window->mnuPauseClick();  // Run
    EXPECT_EQ(Boots(), 2 + 5);
    EXPECT_GT(Frames(), 0);
    EXPECT_EQ(window->MaxRunDepth(), 1);
    EXPECT_EQ(Log().count("Resetting 6502 engine ..."), 1 + 1 + 5);

    During(6, [&] { window->mnuFreeROMClick(); });
    window->mnuPauseClick();
    EXPECT_FALSE(window->CartridgeLoaded());
    EXPECT_FALSE(M().Running);
    EXPECT_EQ(window->RunDepth(), 0);
    EXPECT_TRUE(Panel().isEmpty());
}

// In full screen the state keys work and say so over the picture; the text stays up for two
// seconds of the message clock, then the picture is shown without it. Both models.
TEST_F(ModelWindowTest, FullScreenStateKeysShowTheirTextOverThePicture) {
    for (Kind kind : {Kind::Console, Kind::Bands}) {
        SCOPED_TRACE(MachineModelName(kind));
        NewWindow(kind);
        M().Pad1Keys[0] = 0x31;  // '1' moves joypad 1 up: it never chooses a slot
        auto now = std::make_shared<ScreenMessage::Clock::time_point>();
        window->SetScreenMessageTimeSource([now] { return *now; });
        QString slotText, savedText, presented, presentedLater, loadedText;
        int slotAfterOne = -1;
        bool lettersShown = false, lettersLater = true;
        // White letters in the picture's foot (the game's picture here has none).
        const auto letters = [this] {
            const QImage& surface = window->dxDraw->Surface();
            for (int y = M().ViewHeight - 24; y < M().ViewHeight; ++y) {
                for (int x = 0; x < M().ViewWidth; ++x) {
                    if (qGray(surface.pixel(x, y)) > 200) return true;
                }
            }
            return false;
        };
        During(6, [&] {
            QTest::keyClick(window.get(), Qt::Key_F12);
            ASSERT_TRUE(window->dxDraw->FullScreen);
            QTest::keyClick(window.get(), Qt::Key_3);
            slotText = window->ScreenMessageText();
            QTest::keyClick(window.get(), Qt::Key_1);
            slotAfterOne = M().StateSlot;
            QTest::keyClick(window.get(), Qt::Key_F5);
            savedText = window->ScreenMessageText();
            During(6, [&] {
                presented = window->PresentedScreenMessage();
                lettersShown = letters();
                *now += ScreenMessage::kLifetime + std::chrono::milliseconds(1);
                During(6, [&] {
                    presentedLater = window->PresentedScreenMessage();
                    lettersLater = letters();
                    QTest::keyClick(window.get(), Qt::Key_F7);
                    loadedText = window->ScreenMessageText();
                    window->mnuPauseClick();
                });
            });
        });
        window->StartCartridge(MakeRom("game.nes", WarmUpImage()));

        EXPECT_EQ(slotText, "Slot 3");
        EXPECT_EQ(slotAfterOne, 3);
        EXPECT_EQ(savedText, "State saved (slot 3)");
        EXPECT_TRUE(QFileInfo::exists(window->StateFilePath(3)));
        EXPECT_EQ(presented, "State saved (slot 3)");
        EXPECT_TRUE(lettersShown);
        EXPECT_EQ(presentedLater, "");
        EXPECT_FALSE(lettersLater);
        EXPECT_EQ(loadedText, "State loaded (slot 3)");
        EXPECT_EQ(window->RunDepth(), 0);

        // A refused load shows its error box and no text; an empty slot is refused.
        window->SelectStateSlot(7);
        *now += ScreenMessage::kLifetime + std::chrono::milliseconds(1);
        DialogLog dialogs;
        window->FormKeyDown(118);  // F7, as full screen hands it over
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(window->ScreenMessageText(), "");
    }
}

// Fast-forward in the console model: no frame is waited for while Tab is held, the picture
// says so, and letting go paces again.
TEST_F(ModelWindowTest, FastForwardInTheConsoleModel) {
    M().ModelKind = Kind::Console;
    Activate();
    int64_t pacedFast = 0, pacedHeld = 0, pacedAfter = 0;
    int pumpsFast = 0, pumpsHeld = 0;
    bool fast = false, fastAfter = true;
    QString text;
    During(12, [&] {
        QTest::keyPress(window.get(), Qt::Key_Tab);
        During(1, [&] {
            pacedFast = window->PacedFrames();
            pumpsFast = window->PumpCount();
            During(60, [&] {
                fast = window->FastForwarding();
                text = window->ScreenMessageText();
                pacedHeld = window->PacedFrames();
                pumpsHeld = window->PumpCount();
                QTest::keyRelease(window.get(), Qt::Key_Tab);
                During(12, [&] {
                    fastAfter = window->FastForwarding();
                    pacedAfter = window->PacedFrames();
                    window->mnuPauseClick();
                });
            });
        });
    });
    window->StartCartridge(MakeRom("game.nes", WarmUpImage()));

    ASSERT_NE(M().Model, nullptr);
    EXPECT_TRUE(fast);
    EXPECT_EQ(text, "Fast-forward >>");
    EXPECT_GE(pumpsHeld - pumpsFast, 60);
    EXPECT_EQ(pacedHeld, pacedFast);
    EXPECT_FALSE(fastAfter);
    EXPECT_GT(pacedAfter, pacedHeld);
    EXPECT_GT(Frames(), 60);
}

// The status bar names the running console's region beside the model: the setting's in the
// console model, NTSC in the band model whatever the setting; a free clears it.
TEST_F(ModelWindowTest, StatusBarShowsTheRunningRegion) {
    const QString rom = MakeRom("game.nes", WarmUpImage());
    const struct {
        Kind kind;
        RegionChoice setting;
        const char* shown;
    } cases[] = {
        {Kind::Console, RegionChoice::Pal, "PAL"},
        {Kind::Console, RegionChoice::Dendy, "Dendy"},
        {Kind::Console, RegionChoice::Auto, "NTSC"},
        {Kind::Bands, RegionChoice::Pal, "NTSC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        M().ModelKind = c.kind;
        M().RegionSetting = c.setting;
        StartAndPause(rom, 5);
        EXPECT_EQ(window->RegionPanel->text(), c.shown);
        EXPECT_TRUE(window->RegionPanel->isVisible());
        window->mnuFreeROMClick();
        EXPECT_TRUE(window->RegionPanel->text().isEmpty());
    }
}

}  // namespace

int main(int argc, char** argv) {
    ShellTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
