#pragma once
// A quick smooth (bilinear) enlargement of an opaque picture straight into a frame, for the slow
// pan and zoom: less than half the processor time of the painter's general smooth transform, since
// it only scales and moves, mixes each row pair once and then each frame pixel from two neighbours.
// Integer arithmetic only (AVX2 or SSE2 where the processor has them, the same sums otherwise), so
// the same input gives the same pixels on every machine.
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

namespace zanto {

// Draws the part `area` of `target` (RGB32 or premultiplied ARGB32) from `picture` (RGB32), whose
// pixel (u, v) lands at `origin` + (u, v) * `scale` (scale at least 1). Pixels of `area` beyond the
// picture's edges repeat its edge. Returns false, drawing nothing, for other formats.
bool DrawScaledUp(QImage &target, const QRect &area, const QImage &picture, QPointF origin, double scale);

// The image `painter` draws straight into, when it is one DrawScaledUp can draw into at `area`
// (given in the painter's coordinates) as if the painter drew it: no transformation but a
// whole-pixel shift (returned in `shift`), no clipping, full opacity, nothing but opaque painting.
// Null otherwise.
QImage *DirectTarget(QPainter &painter, const QRect &area, QPoint &shift);

} // namespace zanto
