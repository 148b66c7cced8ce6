// Grabs the X screen and tells whether a game picture is on it: enough pixels in at least
// three colours of the console's palette. Usage: screen_check [shot.png]
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <map>
#include <set>

#include "machine/palette.h"

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "screen_check: no screen\n");
        return 2;
    }
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (argc > 1) shot.save(QString::fromLocal8Bit(argv[1]));

    std::set<uint32_t> palette;
    for (uint32_t colour : MasterPalette) palette.insert(colour & 0xFFFFFF);
    std::map<uint32_t, int> counts;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            const uint32_t colour = line[x] & 0xFFFFFF;
            if (colour != 0 && palette.count(colour)) ++counts[colour];
        }
    }
    int colours = 0;
    for (const auto& [colour, count] : counts) {
        std::printf("%06X: %d pixels\n", colour, count);
        if (count >= 200) ++colours;
    }
    std::printf("screen_check: %d palette colours on screen\n", colours);
    return colours >= 3 ? 0 : 1;
}
