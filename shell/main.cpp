// Program entry: the application, its one main window, and the message loop.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "shell/nes_form.h"
#include "zorbel_version.h"

namespace {
volatile std::sig_atomic_t closeRequested = 0;
void RequestClose(int) {
    closeRequested = 1;
}
}  // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Zorbel %s\n", kZorbelVersion);
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorbel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zorbel"));
    TfrmNES frmNES;
    frmNES.show();
    // SIGINT and SIGTERM close the window as the Exit command does (battery RAM saved, the
    // settings written), looked at ten times a second, the run loop included.
    std::signal(SIGINT, RequestClose);
    std::signal(SIGTERM, RequestClose);
    auto* closeWatch = new QTimer(&frmNES);
    QObject::connect(closeWatch, &QTimer::timeout, &frmNES, [&frmNES] {
        if (closeRequested) frmNES.close();
    });
    closeWatch->start(100);
    // `zorbel ROM` starts that cartridge once the window shows.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        // Once the window is on screen, so that the intro is seen.
        const QString path = arguments.at(1);
        auto* waitForScreen = new QTimer(&frmNES);
        int waited = 0;
        QObject::connect(waitForScreen, &QTimer::timeout, &frmNES,
                         [&frmNES, path, waitForScreen, waited]() mutable {
                             QWindow* window = frmNES.windowHandle();
                             if (window && !window->isExposed() && ++waited < 100) return;
                             waitForScreen->deleteLater();
                             waitForScreen->stop();
                             frmNES.StartCartridge(path);
                         });
        waitForScreen->start(10);
    }
    return QApplication::exec();
}
