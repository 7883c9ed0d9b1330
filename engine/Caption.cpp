/*
 * Renders a text once into a transparent strip and later blends that strip near the bottom of a
 * frame. MakeCaption takes the letter size from the frame's height and the outline and margins
 * from the letters, so PaintCaption should get the same frame size for the strip to fit its place.
 * A blank text or an empty frame gives a null strip, which PaintCaption skips.
 */
#include "Caption.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zanto {

namespace {

// Text height as a share of the screen's height, and the gap below the caption.
constexpr int HeightShare = 24;
constexpr int BottomShare = 14;

QFont CaptionFont(QSize frame) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(12, frame.height() / HeightShare));
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QImage MakeCaption(const QString &text, QSize frame) {
    if (text.trimmed().isEmpty() || frame.isEmpty())
        return {};
    const QFont font = CaptionFont(frame);
    const QFontMetricsF metrics(font);
    const double outline = std::max(2.0, font.pixelSize() / 9.0);
    // The shade's pen is 4 outlines wide and half of that falls outside the letters, so this
    // margin just holds it: a frame 1080 high gives a 45-pixel font, an outline of 5 and a margin
    // of 10.
    const double pad = 2 * outline;
    const QString shown =
        metrics.elidedText(text.simplified(), Qt::ElideRight, frame.width() * 0.9 - 2 * pad);
    const QSize size(int(std::ceil(metrics.horizontalAdvance(shown) + 2 * pad)),
                     int(std::ceil(metrics.height() + 2 * pad)));
    QImage strip(size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addText(pad, pad + metrics.ascent(), font, shown);
    // A soft shade, a firm outline, then the letters.
    painter.strokePath(path,
                       QPen(QColor(0, 0, 0, 90), 4 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path,
                       QPen(QColor(0, 0, 0, 220), 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, Qt::white);
    return strip;
}

void PaintCaption(QPainter &painter, QSize frame, const QImage &caption, double opacity) {
    if (caption.isNull() || opacity <= 0.0)
        return;
    const QPoint at((frame.width() - caption.width()) / 2,
                    frame.height() - frame.height() / BottomShare - caption.height());
    painter.save();
    painter.setOpacity(std::min(1.0, opacity));
    painter.drawImage(at, caption);
    painter.restore();
}

} // namespace zanto
