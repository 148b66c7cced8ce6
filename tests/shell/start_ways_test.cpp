// The ways a player starts a game besides File > Load: a file dropped on the window, an image
// inside an archive, and where the Load dialog opens; and a snapshot written as PNG.
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "tests/support/test_archives.h"
#include "window_fixture.h"

namespace {

TEST_F(WindowTest, DroppedFileLoadsAsFileLoadDoes) {
    const QString rom = MakeRom("dropped.nes");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(rom)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    PauseOnceRunning("dropped.nes");
    // The load runs from the event loop once the drop has finished.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->CartridgeLoaded(); }, 60000));
    EXPECT_EQ(M().RomFileName, "dropped.nes");
    EXPECT_EQ(M().RecentFiles.front(), rom.toStdString());
}

TEST_F(WindowTest, ImageInsideAZipStartsAndTheRecentListKeepsTheArchive) {
    const auto zip = Folder() / "games.zip";
    WriteArchive(zip, ArchiveKind::Zip, {{"readme.txt", {'h', 'i'}}, {"b/game.nes", TestImage()}});
    PauseOnceRunning("game.nes");
    window->LoadChosenFile(QString::fromStdString(zip.string()));
    EXPECT_TRUE(window->CartridgeLoaded());
    EXPECT_EQ(M().RomFileName, "game.nes");  // the member's plain name: game.sav beside us
    EXPECT_EQ(M().RecentFiles.front(), zip.string());
    EXPECT_TRUE(Log().contains("Reading \"game.nes\" from \"games.zip\"."));

    // An archive without an image: the box names it and the running game stays as it was.
    const auto empty = Folder() / "empty.zip";
    WriteArchive(empty, ArchiveKind::Zip, {{"readme.txt", {'h', 'i'}}});
    DialogLog dialogs;
    window->LoadChosenFile(QString::fromStdString(empty.string()));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("empty.zip")) << dialogs.messages[0].toStdString();
}

TEST_F(WindowTest, LoadDialogOpensInTheNewestRecentFilesFolder) {
    std::filesystem::create_directory(Folder() / "games");
    const std::string recent = (Folder() / "games" / "a.nes").string();
    struct Case {
        std::vector<std::string> recentFiles;
        QString folder;
    };
    const Case cases[] = {
        {.recentFiles = {recent}, .folder = QString::fromStdString((Folder() / "games").string())},
        {.recentFiles = {}, .folder = QDir::homePath()},
        {.recentFiles = {"/no/such/folder/x.nes"}, .folder = QDir::homePath()},
    };
    for (const Case& c : cases) {
        M().RecentFiles = c.recentFiles;
        QString shown;
        ModalDriver driver([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                shown = dialog->directory().absolutePath();
            static_cast<QDialog*>(modal)->reject();
        });
        window->mnuLoadROMClick();
        EXPECT_EQ(shown, c.folder);
    }
}

TEST_F(WindowTest, SnapshotAsPngIsARealPng) {
    StartAndPause(MakeRom("game.nes"));
    window->SaveSnapshotTo(QString::fromStdString((Folder() / "shot.png").string()));
    std::ifstream in(Folder() / "shot.png", std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_LT(std::filesystem::file_size(Folder() / "shot.png"), 20000u);  // compressed
    EXPECT_TRUE(Log().endsWith("Snapshot saved as \"shot.png\"."));
}

}  // namespace

int main(int argc, char** argv) {
    ShellTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
