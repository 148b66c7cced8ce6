// Shared pieces of the main-window tests: the offscreen application, small iNES images made on
// the spot, a driver for the modal dialogs a command opens, and a window in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "shell/nes_form.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline QApplication& ShellTestApplication() {
    static int argc = 1;
    static char name[] = "zorbel_shell_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);  // settings away from the user's own
        // CTest runs test cases in parallel processes: each keeps its settings file to itself,
        // so one case's stored view or display mode never reaches another's window.
        static QTemporaryDir settingsFolder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        auto* created = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return created;
    }();
    return *app;
}

// A 16 KB mapper-`mapper` program (8 KB of patterns) that counts its boots in $6000 and, with
// the vertical-blank interrupt on, its frames in $6001-$6002.
inline std::vector<uint8_t> TestImage(int mapper = 0, uint8_t flags6Low = 0,
                                      const char* expansion = "") {
    std::vector<uint8_t> image(16 + 16384 + 8192, 0);
    const uint8_t header[] = {'N', 'E', 'S', 0x1A, 1, 1};
    std::copy(std::begin(header), std::end(header), image.begin());
    image[6] = static_cast<uint8_t>(((mapper & 0x0F) << 4) | (flags6Low & 0x0F));
    image[7] = static_cast<uint8_t>(mapper & 0xF0);
    for (int i = 0; expansion[i] && i < 8; ++i) image[8 + i] = static_cast<uint8_t>(expansion[i]);
    const uint8_t program[] = {
        0x78, 0xD8, 0xA2, 0xFF, 0x9A,  // SEI CLD LDX #$FF TXS
        0xEE, 0x00, 0x60,              // INC $6000        boots
        0xA9, 0x80, 0x8D, 0x00, 0x20,  // LDA #$80 STA $2000  vertical-blank interrupt on
        0x4C, 0x0D, 0xC0,              // JMP $C00D
        0x00, 0x00,                    //
        0xEE, 0x01, 0x60,              // $C012: INC $6001   frames
        0xD0, 0x03,                    // BNE +3
        0xEE, 0x02, 0x60,              // INC $6002
        0x40,                          // RTI
    };
    std::copy(std::begin(program), std::end(program), image.begin() + 16);
    const size_t vectors = 16 + 0x3FFA;
    const uint8_t table[] = {0x12, 0xC0, 0x00, 0xC0, 0x12, 0xC0};
    std::copy(std::begin(table), std::end(table), image.begin() + vectors);
    return image;
}

// As the fixture's TestImage, but the program waits for two vertical blanks before it turns the
// vertical-blank interrupt on: the console's picture unit ignores writes to $2000 for about
// that long after power-on, so the console model would never count a frame otherwise.
inline std::vector<uint8_t> WarmUpImage() {
    std::vector<uint8_t> image = TestImage();
    const uint8_t program[] = {
        0x78, 0xD8, 0xA2, 0xFF, 0x9A,  // SEI CLD LDX #$FF TXS
        0xEE, 0x00, 0x60,              // INC $6000        boots
        0x2C, 0x02, 0x20, 0x10, 0xFB,  // $C008: BIT $2002 BPL $C008
        0x2C, 0x02, 0x20, 0x10, 0xFB,  // $C00D: BIT $2002 BPL $C00D
        0xA9, 0x80, 0x8D, 0x00, 0x20,  // LDA #$80 STA $2000  vertical-blank interrupt on
        0x4C, 0x17, 0xC0,              // $C017: JMP $C017
        0xEE, 0x01, 0x60,              // $C01A: INC $6001   frames
        0xD0, 0x03,                    // BNE +3
        0xEE, 0x02, 0x60,              // INC $6002
        0x40,                          // RTI
    };
    std::copy(std::begin(program), std::end(program), image.begin() + 16);
    const uint8_t vectors[] = {0x1A, 0xC0, 0x00, 0xC0, 0x1A, 0xC0};
    std::copy(std::begin(vectors), std::end(vectors), image.begin() + 16 + 0x3FFA);
    return image;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Answers the modal dialogs that come up, one after another, with `answer` (called with the
// dialog; it must close it). Stops with the object.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (busy_) return;
                busy_ = true;
                answer_(modal);
                busy_ = false;
            }
        });
        timer_.start();
    }

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    bool busy_ = false;
};

// Closes any dialog, noting its title (and a message box's text).
struct DialogLog {
    QStringList titles;
    QStringList messages;
    ModalDriver driver{[this](QWidget* modal) {
        titles << modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) messages << box->text();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }};
};

// Accepts file dialogs with the given paths in turn. A dialog is accepted only once it shows
// the path as its selection: it may still be reading the folder when it first comes up.
struct FileChooser {
    QStringList paths;
    ModalDriver driver{[this](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || paths.isEmpty()) {
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
            return;
        }
        const QString wanted = paths.constFirst();
        if (!dialog->selectedFiles().value(0).startsWith(wanted)) {
            // A selection made while the dialog still reads its folder can be dropped when the
            // reading ends; typing the name into the dialog's own field always holds.
            const QFileInfo file(wanted);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (dialog->directory() != file.dir() || name == nullptr) {
                dialog->selectFile(wanted);
            } else {
                name->setText(file.fileName());
            }
            return;  // looked at again on the next round
        }
        paths.removeFirst();
        static_cast<QDialog*>(dialog)->accept();
    }};
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApplication();
        QSettings("Quillmark", "Zorbel").clear();
        ASSERT_TRUE(scratch.isValid());
        formerFolder = std::filesystem::current_path();
        std::filesystem::current_path(scratch.path().toStdString());
        window = std::make_unique<TfrmNES>();
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        std::filesystem::current_path(formerFolder);
    }

    std::filesystem::path Folder() const { return scratch.path().toStdString(); }
    QString MakeRom(const QString& name, const std::vector<uint8_t>& image = TestImage()) {
        const std::filesystem::path path = Folder() / name.toStdString();
        WriteFile(path, image);
        return QString::fromStdString(path.string());
    }
    Machine& M() { return window->machine(); }
    int Boots() { return M().SaveRam[0]; }
    int Frames() { return M().SaveRam[1] + 256 * M().SaveRam[2]; }
    QString Log() const { return window->Terminal->toPlainText(); }
    // Runs `command` from inside the emulation's message pump once `frames` more frames have
    // been pumped, counted from the first pump of a running loop that sees the request. Counted
    // in emulated frames, not milliseconds, so that what a test sees depends on the emulation's
    // progress and never on how busy the machine is.
    void During(int frames, std::function<void()> command) {
        auto* timer = new QTimer(window.get());
        timer->setInterval(0);
        auto start = std::make_shared<int>(-1);
        TfrmNES* form = window.get();
        QObject::connect(timer, &QTimer::timeout, form,
                         [form, timer, frames, start, command = std::move(command)] {
                             if (form->RunDepth() == 0) return;
                             if (*start < 0) *start = form->PumpCount();
                             if (form->PumpCount() < *start + frames) return;
                             timer->stop();
                             timer->deleteLater();
                             command();
                         });
        timer->start();
    }
    // Pauses the cartridge named `fileName` as soon as its run loop is active. Polled, so a
    // modal dialog that opens first (and runs its own event loop) cannot take the pause early.
    void PauseOnceRunning(const std::string& fileName) {
        auto* timer = new QTimer(window.get());
        timer->setInterval(0);
        auto firstSeen = std::make_shared<int>(-1);
        QObject::connect(timer, &QTimer::timeout, window.get(), [this, timer, fileName, firstSeen] {
            if (window->RunDepth() == 0 || !M().Running) return;
            if (*firstSeen < 0) *firstSeen = window->PumpCount();
            // Whatever runs is paused after a while, so a wrong start fails
            // instead of hanging.
            if (M().RomFileName != fileName && window->PumpCount() < *firstSeen + 300) return;
            timer->stop();
            timer->deleteLater();
            window->mnuPauseClick();
        });
        timer->start();
    }
    // Starts `path` and pauses it once it has played `frames` frames.
    void StartAndPause(const QString& path, int frames = 12) {
        During(frames, [this] { window->mnuPauseClick(); });
        window->StartCartridge(path);
    }

    QTemporaryDir scratch;
    std::filesystem::path formerFolder;
    std::unique_ptr<TfrmNES> window;
};

// A window whose home folder is a folder of its own, where its data (states, cheats, movies)
// is kept in Qt's test mode: one per test.
class HomeWindowTest : public WindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        formerHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        qputenv("HOME", formerHome);
    }

    QTemporaryDir home;
    QByteArray formerHome;
};
