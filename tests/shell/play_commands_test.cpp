// Cheats, run-ahead, movies and frame advance in the real window, offscreen, with the
// frame-counting test cartridge ($6000 boots, $6001-$6002 frames): the Cheats dialog refuses a
// wrong code with its message and puts the ticked ones in effect and in the cartridge's file;
// a movie is recorded from power-on and played back to the same frame count; frame advance
// runs one frame; rewind records with every frame drawn; run-ahead shows frames and the game
// counts only the real ones.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "cartridge/cheat_list.h"
#include "shell/cheats_form.h"
#include "window_fixture.h"

namespace {

using PlayWindowTest = HomeWindowTest;

TEST_F(PlayWindowTest, CheatsDialogRefusesAWrongCodeAndKeepsTheTickedOnes) {
    StartAndPause(MakeRom("game.nes"));
    QString error;
    ModalDriver driver([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmCheats*>(modal);
        if (dialog == nullptr) {
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
            return;
        }
        dialog->edCode->setText(QStringLiteral("GOSSIB"));
        dialog->btnAdd->click();
        error = dialog->lblError->text();
        dialog->edCode->setText(QStringLiteral("6000:2A"));
        dialog->edNote->setText(QStringLiteral("forty-two boots"));
        dialog->btnAdd->click();
        dialog->edCode->setText(QStringLiteral("GOSSIP"));
        dialog->btnAdd->click();
        dialog->lstCodes->item(1)->setCheckState(Qt::Unchecked);
        dialog->btnOK->click();
    });
    window->mnuCheatsClick();
    EXPECT_EQ(error, "Cheat code \"GOSSIB\": 'B' is not a Game Genie letter (APZLGITYEOXUKSVN)");
    const std::filesystem::path file = window->CheatFilePath().toStdString();
    EXPECT_EQ(ReadCheatFile(file), (std::vector<CheatEntry>{{"6000:2A", true, "forty-two boots"},
                                                            {"GOSSIP", false, ""}}));
    window->mnuFrameAdvanceClick();  // the memory code writes at the frame's vertical blank
    EXPECT_EQ(Boots(), 0x2A);
    EXPECT_TRUE(Log().contains("Cheats: 1 code(s) on."));

    // The list comes back with the cartridge.
    window->mnuFreeROMClick();
    StartAndPause(MakeRom("game.nes"));
    EXPECT_EQ(Boots(), 0x2A);
}

TEST_F(PlayWindowTest, FrameAdvanceRunsOneFrameAndPauses) {
    StartAndPause(MakeRom("game.nes"));
    const int pumps = window->PumpCount();
    for (int i = 1; i <= 3; ++i) {
        window->mnuFrameAdvanceClick();
        EXPECT_FALSE(M().Running);
        EXPECT_EQ(window->PumpCount(), pumps + i);  // one frame's end each time
    }
    // Running, it pauses.
    During(5, [&] { window->mnuFrameAdvanceClick(); });
    window->mnuPauseClick();
    EXPECT_FALSE(M().Running);
    EXPECT_GE(window->PumpCount(), pumps + 3 + 5);
}

TEST_F(PlayWindowTest, AMovieFromPowerOnPlaysBackToTheSameFrame) {
    const QString game = MakeRom("game.nes", WarmUpImage());
    StartAndPause(game);
    const QString path = QString::fromStdString((Folder() / "run.zmv").string());
    int recordedFrames = -1;
    QString counter;
    During(40, [&] {
        counter = window->MoviePanel->text();
        window->StopMovie();
        recordedFrames = Frames();
        window->mnuPauseClick();
    });
    window->RecordMovieTo(path, true);
    EXPECT_TRUE(counter.startsWith("Rec "));
    ASSERT_TRUE(QFileInfo::exists(path));
    const InputMovie movie = ReadMovieFile(path.toStdString());
    EXPECT_TRUE(movie.StartState.empty());
    EXPECT_TRUE(window->MoviePanel->text().isEmpty());

    // Played from power-on: once its frames are through, the game is where the recording was.
    int playedFrames = -1;
    auto* timer = new QTimer(window.get());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, window.get(), [&] {
        if (window->RunDepth() == 0 || !window->Player().Playing()) return;
        if (window->Player().Frame() < window->Player().FrameCount()) return;
        timer->stop();
        playedFrames = Frames();
        window->mnuPauseClick();
    });
    timer->start();
    window->PlayMovieFrom(path);
    EXPECT_EQ(playedFrames, recordedFrames);
    EXPECT_TRUE(Log().contains("Playing a movie from power-on."));

    // Another cartridge's movie is refused with the reason.
    std::vector<uint8_t> other = TestImage();
    other[16 + 0x100] = 0xEA;
    StartAndPause(MakeRom("other.nes", other));
    DialogLog dialogs;
    window->PlayMovieFrom(path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Movie is for another cartridge ("));
}

TEST_F(PlayWindowTest, RewindRecordsWithEveryFrameDrawn) {
    M().DrawEveryFrame = true;
    size_t states = 0;
    During(60, [&] {
        states = window->RewindHistory().Size();
        window->mnuPauseClick();
    });
    window->StartCartridge(MakeRom("game.nes"));
    EXPECT_GE(states, 15u);  // every third frame
    EXPECT_LE(states, 25u);
}

TEST_F(PlayWindowTest, RunAheadShowsFramesWhileTheGameCountsOnlyRealOnes) {
    M().RunAheadFrames = 4;
    M().DrawEveryFrame = true;
    int pumps = -1, frames = -1, presents = -1;
    int pumpsAtStart = -1, framesAtStart = -1, presentsAtStart = -1;
    During(10, [&] {
        pumpsAtStart = window->PumpCount();
        framesAtStart = Frames();
        presentsAtStart = window->PresentCount();
        During(30, [&] {
            pumps = window->PumpCount();
            frames = Frames();
            presents = window->PresentCount();
            window->mnuPauseClick();
        });
    });
    window->StartCartridge(MakeRom("game.nes"));
    EXPECT_EQ(frames - framesAtStart, pumps - pumpsAtStart);
    EXPECT_EQ(presents - presentsAtStart, pumps - pumpsAtStart);
}

}  // namespace
