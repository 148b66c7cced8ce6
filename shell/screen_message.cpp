#include "shell/screen_message.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <algorithm>

namespace {
// The letters take a twentieth of the picture's height: 12 pixels in the normal view.
constexpr int kLinesPerLetter = 20;
constexpr int kMinimumLetterPixels = 8;
// The band behind the text: black at three quarters, so the picture still shows through.
constexpr int kBandAlpha = 192;
}  // namespace

void ScreenMessage::Show(const QString& text) {
    text_ = text;
    until_ = now_() + kLifetime;
}

QString ScreenMessage::Text() const {
    if (text_.isEmpty() || now_() >= until_) return {};
    return text_;
}

void DrawScreenMessage(QPainter& painter, const QRect& picture, const QString& text) {
    if (text.isEmpty()) return;
    QFont font = painter.font();
    font.setPixelSize(std::max(kMinimumLetterPixels, picture.height() / kLinesPerLetter));
    font.setBold(true);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height();
    const int margin = lineHeight / 3;
    const QRect band(picture.left(), picture.bottom() + 1 - lineHeight - 2 * margin,
                     picture.width(), lineHeight + 2 * margin);
    painter.fillRect(band, QColor(0, 0, 0, kBandAlpha));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}
