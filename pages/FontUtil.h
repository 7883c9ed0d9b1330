#pragma once
// Turns the page font descriptions of the appearance settings into Qt fonts and colours.
#include "WizGlobals.h"

#include <QColor>
#include <QFont>

class QWidget;

namespace zanto {

QColor ColorFromRgbValue(std::uint32_t bgr); // 0x00BBGGRR
QFont ToQFont(const FontDescription &font);
// Loads what drawing `text` in `font` takes (the font's file and metrics, the images of its glyphs),
// so that the first paint finds them ready.
void PrepareTextDrawing(const QFont &font, const QString &text);
// Gives a control the font and its colour.
void ApplyFont(QWidget &control, const FontDescription &font);

} // namespace zanto
