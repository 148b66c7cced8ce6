// Program entry: the application, its one main window, and the message loop.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>

#include "shell/nes_form.h"
#include "zorbel_version.h"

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
