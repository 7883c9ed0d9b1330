#include "Transition.h"

#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace zanto {

namespace {

constexpr int BlindCount = 12;

QRect CentredRect(QSize frame, QSize picture) {
    return {QPoint((frame.width() - picture.width()) / 2, (frame.height() - picture.height()) / 2), picture};
}

// The picture's whole frame (picture plus black border) drawn with its top left at `origin`.
void PaintFrameAt(QPainter &painter, QSize frame, const QImage &picture, QPoint origin) {
    painter.fillRect(QRect(origin, frame), Qt::black);
    if (!picture.isNull())
        painter.drawImage(CentredRect(frame, picture.size()).topLeft() + origin, picture);
}

// A picture scaled by `scale` and turned by `degrees` about the frame's centre.
void PaintTurned(QPainter &painter, QSize frame, const QImage &picture, double scale, double degrees) {
    if (picture.isNull() || scale <= 0.0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(frame.width() / 2.0, frame.height() / 2.0);
    painter.rotate(degrees);
    painter.scale(scale, scale);
    painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
    painter.restore();
}

void PaintDissolve(QPainter &painter, QSize frame, const QImage &from, const QImage &to, double p) {
    PaintFrameAt(painter, frame, from, {});
    // Outside the new picture the old one fades to the new frame's black; inside, the pictures mix.
    const QRect toRect = to.isNull() ? QRect() : CentredRect(frame, to.size());
    painter.save();
    painter.setOpacity(p);
    painter.setClipRegion(QRegion(QRect(QPoint(), frame)).subtracted(QRegion(toRect)));
    painter.fillRect(QRect(QPoint(), frame), Qt::black);
    painter.setClipping(false);
    if (!to.isNull())
        painter.drawImage(toRect.topLeft(), to);
    painter.restore();
}

void PaintWipe(QPainter &painter, QSize frame, const QImage &from, const QImage &to, int direction,
               double p) {
    PaintFrameAt(painter, frame, from, {});
    const int w = frame.width();
    const int h = frame.height();
    const int dx = int(std::lround(w * p));
    const int dy = int(std::lround(h * p));
    QRect shown;
    switch (direction) {
    case 0:
        shown = QRect(0, 0, dx, h);
        break;
    case 1:
        shown = QRect(w - dx, 0, dx, h);
        break;
    case 2:
        shown = QRect(0, 0, w, dy);
        break;
    default:
        shown = QRect(0, h - dy, w, dy);
        break;
    }
    painter.save();
    painter.setClipRect(shown);
    PaintFrameAt(painter, frame, to, {});
    painter.restore();
}

void PaintBlinds(QPainter &painter, QSize frame, const QImage &from, const QImage &to, int direction,
                 double p) {
    PaintFrameAt(painter, frame, from, {});
    const bool across = direction % 2 == 0; // horizontal slats
    const int length = across ? frame.height() : frame.width();
    QRegion shown;
    for (int i = 0; i < BlindCount; ++i) {
        const int begin = length * i / BlindCount;
        const int end = length * (i + 1) / BlindCount;
        const int open = int(std::lround((end - begin) * p));
        if (open > 0)
            shown += across ? QRect(0, begin, frame.width(), open) : QRect(begin, 0, open, frame.height());
    }
    painter.save();
    painter.setClipRegion(shown);
    PaintFrameAt(painter, frame, to, {});
    painter.restore();
}

void PaintSlide(QPainter &painter, QSize frame, const QImage &from, const QImage &to, int direction,
                double p) {
    // The new frame pushes the old one out, coming in from the chosen side.
    const bool horizontal = direction < 2;
    const int sign = direction % 2 == 0 ? 1 : -1;
    const int extent = horizontal ? frame.width() : frame.height();
    const int shift = int(std::lround(extent * p));
    const QPoint unit = horizontal ? QPoint(sign, 0) : QPoint(0, sign);
    PaintFrameAt(painter, frame, from, unit * shift);
    PaintFrameAt(painter, frame, to, unit * (shift - extent));
}

void PaintZoom(QPainter &painter, QSize frame, const QImage &from, const QImage &to, double p) {
    // The old picture rushes towards the viewer and fades, uncovering the new one.
    PaintFrameAt(painter, frame, to, {});
    painter.save();
    painter.setOpacity(1.0 - p);
    PaintTurned(painter, frame, from, 1.0 + p, 0.0);
    painter.restore();
}

} // namespace

const char *TransitionName(TransitionKind kind) {
    switch (kind) {
    case TransitionKind::Spin:
        return "spin";
    case TransitionKind::Dissolve:
        return "dissolve";
    case TransitionKind::Wipe:
        return "wipe";
    case TransitionKind::Blinds:
        return "blinds";
    case TransitionKind::Slide:
        return "slide";
    case TransitionKind::Zoom:
        return "zoom";
    }
    return "?";
}

void PaintStill(QPainter &painter, QSize frame, const QImage &picture) {
    PaintFrameAt(painter, frame, picture, {});
}

void PaintTransition(QPainter &painter, QSize frame, const QImage &from, const QImage &to,
                     TransitionKind kind, int direction, double progress) {
    const double p = std::clamp(progress, 0.0, 1.0);
    switch (kind) {
    case TransitionKind::Spin:
        // The next picture turns once and grows from the centre over the old one.
        // The old picture darkens meanwhile, so nothing of it is left beside the new one at the end.
        PaintFrameAt(painter, frame, from, {});
        painter.save();
        painter.setOpacity(p);
        painter.fillRect(QRect(QPoint(), frame), Qt::black);
        painter.restore();
        PaintTurned(painter, frame, to, p, 360.0 * (1.0 - p));
        break;
    case TransitionKind::Dissolve:
        PaintDissolve(painter, frame, from, to, p);
        break;
    case TransitionKind::Wipe:
        PaintWipe(painter, frame, from, to, direction, p);
        break;
    case TransitionKind::Blinds:
        PaintBlinds(painter, frame, from, to, direction, p);
        break;
    case TransitionKind::Slide:
        PaintSlide(painter, frame, from, to, direction, p);
        break;
    case TransitionKind::Zoom:
        PaintZoom(painter, frame, from, to, p);
        break;
    }
}

} // namespace zanto
