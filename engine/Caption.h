#pragma once
// A picture's caption as the show draws it: one line in the lower part of the screen, white with a
// dark outline and shade so that it reads on light and dark pictures alike, in the desktop's
// default font scaled to the screen. It is drawn once into a small strip when its picture comes in
// and then only copied, so each frame of a transition costs one blend of the strip.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>

namespace zanto {

// The strip for `text` on a frame of `frame`; null for an empty text. Too long a text is cut with
// an ellipsis to fit the screen.
QImage MakeCaption(const QString &text, QSize frame);
// Draws a strip where captions stand on the frame, at `opacity` (0 to 1).
void PaintCaption(QPainter &painter, QSize frame, const QImage &caption, double opacity);

} // namespace zanto
