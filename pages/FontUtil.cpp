#include "FontUtil.h"

#include <QPalette>
#include <QWidget>

namespace zanto {

QColor ColorFromRgbValue(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QFont ToQFont(const FontDescription &font) {
    QFont result(font.face);
    if (font.height < 0)
        result.setPixelSize(-font.height);
    else if (font.height > 0)
        result.setPixelSize(font.height);
    else if (font.size > 0)
        result.setPointSize(font.size);
    result.setBold(font.style & FontBold);
    result.setItalic(font.style & FontItalic);
    result.setUnderline(font.style & FontUnderline);
    result.setStrikeOut(font.style & FontStrikeOut);
    if (font.pitch == FontPitch::Fixed)
        result.setFixedPitch(true);
    return result;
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
