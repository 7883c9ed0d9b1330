#pragma once
// Turns the page font descriptions of the appearance settings into Qt fonts and colours.
#include "WizGlobals.h"

#include <QColor>
#include <QFont>

class QWidget;

namespace zanto {

QColor ColorFromRgbValue(std::uint32_t bgr); // 0x00BBGGRR
QFont ToQFont(const FontDescription &font);
// Gives a control the font and its colour.
void ApplyFont(QWidget &control, const FontDescription &font);

} // namespace zanto
