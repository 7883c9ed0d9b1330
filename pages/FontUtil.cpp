/*
 * Turns the appearance settings' font and colour values into Qt objects and gives them to
 * controls. ApplyFont builds on ToQFont and ColorFromRgbValue, while PrepareTextDrawing stands
 * apart and takes a finished QFont. No state is kept between calls.
 */
#include "FontUtil.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace zanto {

namespace {
// Far above any screen, and small enough for the font engine.
constexpr int MaxFontPixels = 4096;
} // namespace

QColor ColorFromRgbValue(std::uint32_t bgr) {
    // Red is the lowest byte and the top byte is ignored: 0x000080FF gives red 255, green 128,
    // blue 0.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QFont ToQFont(const FontDescription &font) {
    QFont result(font.face);
    // Negated in 64 bits: the smallest integer has no positive counterpart in an int.
    const long long pixels = std::llabs(static_cast<long long>(font.height));
    // Either sign of a nonzero height gives pixels and wins over the point size: -16 becomes 16,
    // 5000 is cut to 4096. With both at zero Qt's default size stays.
    if (pixels > 0)
        result.setPixelSize(static_cast<int>(std::min<long long>(pixels, MaxFontPixels)));
    else if (font.size > 0)
        result.setPointSize(std::min(font.size, MaxFontPixels));
    result.setBold(font.style & FontBold);
    result.setItalic(font.style & FontItalic);
    result.setUnderline(font.style & FontUnderline);
    result.setStrikeOut(font.style & FontStrikeOut);
    if (font.pitch == FontPitch::Fixed)
        result.setFixedPitch(true);
    return result;
}

void PrepareTextDrawing(const QFont &font, const QString &text) {
    const QRect bounds = QFontMetrics(font).boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, text);
    // A painter can't start on an image without area, so empty text ends here.
    if (bounds.isEmpty())
        return;
    QImage scratch(bounds.size(), QImage::Format_RGB32);
    QPainter painter(&scratch);
    painter.setFont(font);
    painter.drawText(scratch.rect(), Qt::AlignLeft | Qt::AlignTop, text);
}

void ApplyFont(QWidget &control, const FontDescription &font) {
    control.setFont(ToQFont(font));
    QPalette palette = control.palette();
    const QColor color = ColorFromRgbValue(font.color);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    control.setPalette(palette);
}

} // namespace zanto
