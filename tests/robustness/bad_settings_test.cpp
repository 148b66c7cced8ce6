// Bad settings through the real settings reader, and bad full-screen display modes through the
// real window's start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <array>

#include "platform/dx_draw.h"
#include "shell/settings.h"
#include "tests/shell/window_fixture.h"

namespace {

// A settings file whose recent-file value is a Qt-encoded variant with a stored list length
// far beyond the file (found by fuzzing the settings reader).
QByteArray VariantBomb() {
    QFile in(ZORBEL_SOURCE_DIR "/fuzz/regressions/fuzz_settings/qt-variant-length");
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

bool HoldsSettingsValue(const QString& file, const char* text) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) && in.readAll().contains(text);
}

TEST(BadSettingsTest, GarbageFileKeepsTheDefaults) {
    ShellTestApplication();
    QByteArray noise;
    uint32_t seed = 7;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.append(static_cast<char>(seed >> 24));
    }
    QByteArray garbageValues = "[General]\n";
    for (const char* name : {"FrameRate", "BUTTON1%20UP", "WIN", "SCREEN", "MRU1"})
        garbageValues += QByteArray(name) + "=\x01 garbage \x7f\n";
    struct Row {
        const char* what;
        QByteArray contents;
        QStringList errors;
        std::string screenMode;
        std::string firstRecent;
        bool setAside = false;  // kept beside as Zorbel.conf.damaged
    };
    const Row rows[] = {
        {"binary noise", noise, {}, "", ""},
        // Numbers are reported and keep their defaults; texts are taken as they are.
        {"garbage under the real names",
         garbageValues,
         {"Invalid data type for 'FrameRate'", "Invalid data type for 'BUTTON1 UP'",
          "Invalid data type for 'WIN'"},
         "\x01 garbage \x7f",
         "\x01 garbage \x7f"},
        // Qt would decode this value's stored lengths and ask for gigabytes.
        {.what = "an encoded value with a huge stored length",
         .contents = VariantBomb(),
         .errors = {},
         .screenMode = "",
         .firstRecent = "",
         .setAside = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QDir().mkpath(dir.path() + "/Quillmark");
        const QString file = dir.path() + "/Quillmark/Zorbel.conf";
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(row.contents);
        }

        DialogLog unused;  // no dialog is expected; none may hang the test
        Host host;         // reading settings asks nothing of it
        auto machine = std::make_unique<Machine>(host);
        QStringList errors;
        LoadSettings(*machine, [&errors](const QString& message) { errors << message; });

        EXPECT_EQ(errors, row.errors);
        EXPECT_EQ(machine->FrameRate, 3);
        EXPECT_FALSE(machine->ViewFrequency);
        const std::array<int32_t, 8> defaults = {38, 40, 37, 39, 33, 34, 13, 32};
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(machine->Pad1Keys[i], defaults[i]);
            EXPECT_EQ(machine->Pad2Keys[i], defaults[i]);
        }
        EXPECT_FALSE(machine->Joy1Enabled);
        EXPECT_FALSE(machine->Joy2Enabled);
        EXPECT_EQ(machine->ViewMode, 0);
        EXPECT_EQ(machine->ScreenMode, row.screenMode);
        ASSERT_EQ(machine->RecentFiles.size(), 5u);
        EXPECT_EQ(machine->RecentFiles[0], row.firstRecent);
        // Reading writes nothing: the file is as it was (or set aside whole) and nothing else
        // was added beside it.
        QFile in(row.setAside ? file + ".damaged" : file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), row.contents);
        EXPECT_EQ(QDir(dir.path() + "/Quillmark").entryList(QDir::Files | QDir::Hidden),
                  QStringList{row.setAside ? "Zorbel.conf.damaged" : "Zorbel.conf"});
        if (row.setAside) {
            // The exit writes a fresh file that reads back without trouble.
            SaveSettings(*machine, [](const QString&) {});
            EXPECT_FALSE(HoldsSettingsValue(file, "@Variant("));
            EXPECT_TRUE(HoldsSettingsValue(file, "FrameRate=3"));
        }
    }
}

using BadScreenModeTest = WindowTest;

TEST_F(BadScreenModeTest, FullScreenStartWithABadModeShowsTheErrorAndNeverRuns) {
    struct Row {
        const char* screenMode;
        const char* error;
    };
    const Row rows[] = {
        {"abc", "'' is not a valid integer value"},
        {"640x480", "'' is not a valid integer value"},
        {"640x480x12", "Display mode cannot be changed (640x480 12bit)"},
        {"99999x99999x32", "Display mode cannot be changed (99999x99999 32bit)"},
    };
    const QString rom = MakeRom("game.nes");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screenMode);
        window = std::make_unique<TfrmNES>();
        window->show();
        M().ViewMode = 2;
        M().ScreenMode = row.screenMode;
        DialogLog dialogs;
        window->StartCartridge(rom);
        QApplication::processEvents();

        EXPECT_EQ(dialogs.messages, QStringList{row.error});
        EXPECT_EQ(window->MaxRunDepth(), 0);  // the start ended before the emulation ran
        EXPECT_EQ(Boots(), 0);
        EXPECT_FALSE(window->dxDraw->Initialized());
        EXPECT_EQ(M().ScreenMode, row.screenMode);
        // The window names the model after the engine starts; nothing comes after.
        EXPECT_TRUE(Log().endsWith("6502 engine started.\nEmulation: band model."))
            << Log().toStdString();
    }
}

}  // namespace
