#include "platform/splash.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
QImage MakePicture() {
    QImage picture(kSplashWidth, kSplashHeight, QImage::Format_RGB888);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // A cartridge outline behind the name.
    p.setPen(QPen(QColor(200, 40, 40), 4));
    p.setBrush(QColor(60, 10, 10));
    p.drawRoundedRect(QRectF(12, 18, 191, 114), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 130));
    for (int i = 0; i < 9; ++i) p.drawRect(QRectF(42 + i * 15, 116, 8, 12));

    QFont font("DejaVu Sans", 34, QFont::Black);
    font.setItalic(true);
    QPainterPath name;
    name.addText(0, 0, font, QStringLiteral("Zorbel"));
    const QRectF box = name.boundingRect();
    name.translate(kSplashWidth / 2.0 - box.center().x(), 68 - box.center().y());
    QLinearGradient fill(0, 40, 0, 95);
    fill.setColorAt(0, QColor(255, 230, 90));
    fill.setColorAt(1, QColor(255, 120, 20));
    p.setBrush(fill);
    p.setPen(QPen(QColor(255, 255, 255), 1.5));
    p.drawPath(name);

    p.setPen(QColor(220, 220, 220));
    p.setFont(QFont("DejaVu Sans", 8));
    p.drawText(QRectF(0, 90, kSplashWidth, 18), Qt::AlignCenter, QStringLiteral("NES emulator"));
    p.end();
    return picture;
}

QImage MakeMasked(const QImage& picture) {
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0) line[x] = 0;
    }
    return masked;
}
}  // namespace

const QImage& SplashPicture() {
    static const QImage picture = MakePicture();
    return picture;
}

void DrawSplash(QPainter& painter, int centreX, int centreY, double turn, int opacity) {
    static const QImage masked = MakeMasked(SplashPicture());
    painter.save();
    painter.translate(centreX, centreY);
    painter.rotate(turn * 360.0);
    painter.setOpacity(opacity / 255.0);
    painter.drawImage(QPointF(-kSplashWidth / 2.0, -kSplashHeight / 2.0), masked);
    painter.restore();
}
