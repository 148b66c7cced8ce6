// Program entry: the application, its one main window, and the message loop.
#include <QApplication>
#include <QTimer>

#include "shell/nes_form.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorbel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zorbel"));
    TfrmNES frmNES;
    frmNES.show();
    // `zorbel ROM` starts that cartridge once the window shows.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString path = arguments.at(1);
        QTimer::singleShot(0, &frmNES, [&frmNES, path] { frmNES.StartCartridge(path); });
    }
    return QApplication::exec();
}
