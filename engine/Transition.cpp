#include "Transition.h"

#include "FrameMix.h"
#include "SmoothScale.h"

#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>
#include <vector>

namespace zanto {

namespace {

constexpr int BlindCount = 12;
// A frame shared out in bands of rows has at most this many bands, each of at least this many pixels
// (the spin's turned draw), or of at least a 1920 x 1080 frame (the quicker mixing of the fading
// changes, which a smaller frame would spend more on threads for than it gains).
constexpr qint64 MostBands = 4;
constexpr qint64 PixelsPerBand = 1920 * 1080 / 2;
constexpr qint64 PixelsPerMixBand = 1920 * 1080;
// A turned picture is drawn in strips this wide, unless it is turned so little (its angle's sine under
// this) that it is read along its rows anyway.
constexpr int TurnedStripWidth = 512;
constexpr double NearlyUprightSine = 0.4;

QRect CentredRect(QSize frame, QSize picture) {
    return {QPoint((frame.width() - picture.width()) / 2, (frame.height() - picture.height()) / 2), picture};
}

// Black over the parts of `area` that `covered` leaves open: at most four bands, so no pixel is
// filled and then painted over.
void FillAround(QPainter &painter, const QRect &area, const QRect &covered) {
    const QRect inner = area.intersected(covered);
    if (inner.isEmpty()) {
        painter.fillRect(area, Qt::black);
        return;
    }
    const QRect bands[] = {
        QRect(area.left(), area.top(), area.width(), inner.top() - area.top()),
        QRect(area.left(), inner.bottom() + 1, area.width(), area.bottom() - inner.bottom()),
        QRect(area.left(), inner.top(), inner.left() - area.left(), inner.height()),
        QRect(inner.right() + 1, inner.top(), area.right() - inner.right(), inner.height()),
    };
    for (const QRect &band : bands)
        if (!band.isEmpty())
            painter.fillRect(band, Qt::black);
}

QRect PictureRectAt(QSize frame, const QImage &picture, QPoint origin) {
    return picture.isNull() ? QRect() : CentredRect(frame, picture.size()).translated(origin);
}

// The picture's whole frame (picture plus black border) drawn with its top left at `origin`.
void PaintFrameAt(QPainter &painter, QSize frame, const QImage &picture, QPoint origin) {
    const QRect shown = PictureRectAt(frame, picture, origin);
    FillAround(painter, QRect(origin, frame), shown);
    if (!picture.isNull())
        painter.drawImage(shown.topLeft(), picture);
}

// The turn and scale of a picture about the frame's centre, drawn by the quick transform: in-between
// frames of a transition go by too fast for smoothing to be seen.
void DrawTurnedWith(QPainter &painter, QSize frame, const QImage &picture, double scale, double degrees) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.translate(frame.width() / 2.0, frame.height() / 2.0);
    painter.rotate(degrees);
    painter.scale(scale, scale);
    painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
}

// DrawTurnedWith into the frame's `rows` (where `painter` is clipped to), in upright strips of the
// frame: a picture turned far from upright is read down its columns, and a narrow strip keeps those
// reads within a few memory pages. The pixels are those of one draw over the whole rows.
void DrawTurnedInStrips(QPainter &painter, const QRect &rows, QSize frame, const QImage &picture,
                        double scale, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const int width = std::abs(std::sin(radians)) < NearlyUprightSine ? rows.width() : TurnedStripWidth;
    for (int left = rows.left(); left <= rows.right(); left += width) {
        painter.save();
        painter.setClipRect(QRect(left, rows.top(), std::min(width, rows.right() + 1 - left), rows.height()));
        DrawTurnedWith(painter, frame, picture, scale, degrees);
        painter.restore();
    }
}

// A picture scaled by `scale` and turned by `degrees` about the frame's centre.
void PaintTurned(QPainter &painter, QSize frame, const QImage &picture, double scale, double degrees) {
    if (picture.isNull() || scale <= 0.0)
        return;
    painter.save();
    DrawTurnedWith(painter, frame, picture, scale, degrees);
    painter.restore();
}

// Runs `work` for each band of rows of a frame, given the band's rows, each band of at least
// `pixelsPerBand`. On a large frame the bands run at once, each on a thread of its own.
template <typename Work> void InBands(QSize frame, qint64 pixelsPerBand, const Work &work) {
    const int bands =
        int(std::clamp<qint64>(qint64(frame.width()) * frame.height() / pixelsPerBand, 1, MostBands));
    const auto band = [&](int index) {
        const int top = frame.height() * index / bands;
        work(QRect(0, top, frame.width(), frame.height() * (index + 1) / bands - top));
    };
    std::vector<std::future<void>> others;
    for (int index = 1; index < bands; ++index)
        others.push_back(std::async(std::launch::async, band, index));
    band(0);
    for (std::future<void> &other : others)
        other.get();
}

// Runs `paint` for each band of rows of a frame drawn straight into `target` at `shift`, given the
// band's rows in the frame and a painter of its own that draws into the target as `shift` says,
// clipped to those rows.
template <typename Paint> void PaintInBands(QImage &target, QPoint shift, QSize frame, const Paint &paint) {
    InBands(frame, PixelsPerBand, [&](const QRect &rows) {
        // A picture of the same pixels for each band's painter, which writes only inside its rows.
        QImage shared(target.bits(), target.width(), target.height(), target.bytesPerLine(), target.format());
        QPainter painter(&shared);
        painter.translate(shift);
        painter.setClipRect(rows);
        paint(rows, painter);
    });
}

// MixLayers over `area` of a frame, shared out in bands of rows.
void MixLayersInBands(QImage &target, QPoint shift, QSize frame, const QRect &area, const MixLayer &under,
                      const MixLayer &top, int pictureAlpha, int fillAlpha) {
    InBands(frame, PixelsPerMixBand, [&](const QRect &rows) {
        MixLayers(target, shift, area.intersected(rows), under, top, pictureAlpha, fillAlpha);
    });
}

// An upright rectangle that a picture scaled by `scale` and turned by `degrees` about the frame's
// centre surely covers (kept a few pixels inside its edges); empty when it is too small.
QRect InsideTurned(QSize frame, QSize picture, double scale, double degrees) {
    constexpr double Margin = 2.0;
    const double a = picture.width() * scale / 2.0;
    const double b = picture.height() * scale / 2.0;
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    if (a <= 0.0 || b <= 0.0)
        return {};
    // The largest rectangle of the picture's proportions whose corners stay inside the turned one.
    const double k = std::min(a / (a * c + b * s), b / (a * s + b * c));
    const double x = k * a - Margin;
    const double y = k * b - Margin;
    if (x <= 0.0 || y <= 0.0)
        return {};
    const double cx = frame.width() / 2.0;
    const double cy = frame.height() / 2.0;
    const QPoint topLeft(int(std::ceil(cx - x)), int(std::ceil(cy - y)));
    const QPoint bottomRight(int(std::floor(cx + x)) - 1, int(std::floor(cy + y)) - 1);
    return QRect(topLeft, bottomRight).intersected(QRect(QPoint(), frame));
}

// The part `area` of the picture's whole frame drawn with its top left at `origin`: the piece of
// the picture inside it copied, the rest black. No clipping, so every piece is a plain copy.
void PaintFramePart(QPainter &painter, QSize frame, const QImage &picture, QPoint origin, const QRect &area) {
    const QRect shown = PictureRectAt(frame, picture, origin);
    FillAround(painter, area, shown);
    const QRect piece = area.intersected(shown);
    if (!piece.isEmpty())
        painter.drawImage(piece.topLeft(), picture, piece.translated(-shown.topLeft()));
}

// The image to mix the pictures straight into, when the painter draws into one as plainly as that
// and the pictures are opaque; null otherwise, and the painter mixes them.
QImage *MixTarget(QPainter &painter, QSize frame, const QImage &from, const QImage &to, QPoint &shift) {
    const auto opaque = [](const QImage &picture) {
        return picture.isNull() || picture.format() == QImage::Format_RGB32;
    };
    if (!opaque(from) || !opaque(to))
        return nullptr;
    return DirectTarget(painter, QRect(QPoint(), frame), shift);
}

void PaintSpin(QPainter &painter, QSize frame, const QImage &from, const QImage &to, double p) {
    // The next picture turns once and grows from the centre over the old one.
    // The old picture darkens meanwhile, so nothing of it is left beside the new one at the end.
    // Under the middle of the turning picture the old one is not painted at all.
    const double degrees = 360.0 * (1.0 - p);
    const QRect all(QPoint(), frame);
    const QRect fromRect = PictureRectAt(frame, from, {});
    const QRect hidden = to.isNull() ? QRect() : InsideTurned(frame, to.size(), p, degrees);
    const QRegion uncovered = QRegion(all).subtracted(QRegion(hidden));
    QPoint shift;
    if (QImage *target = MixTarget(painter, frame, from, to, shift)) {
        // The old picture copied and darkened in one pass, then the new one turned over it; the
        // costliest change of all, so its frame is shared out in bands of rows.
        const MixLayer old = PlainLayer(from, fromRect);
        PaintInBands(*target, shift, frame, [&](const QRect &rows, QPainter &band) {
            for (const QRect &part : uncovered)
                if (const QRect piece = part.intersected(rows); !piece.isEmpty())
                    MixLayers(*target, shift, piece, old, MixLayer(), 0, FillAlpha(p));
            if (!to.isNull() && p > 0.0)
                DrawTurnedInStrips(band, rows, frame, to, p, degrees);
        });
        return;
    }
    for (const QRect &part : uncovered) {
        PaintFramePart(painter, frame, from, {}, part);
        const QRect darkened = part.intersected(fromRect);
        if (!darkened.isEmpty() && p > 0.0) {
            painter.save();
            painter.setOpacity(p);
            painter.fillRect(darkened, Qt::black);
            painter.restore();
        }
    }
    PaintTurned(painter, frame, to, p, degrees);
}

void PaintDissolve(QPainter &painter, QSize frame, const QImage &from, const QImage &to, double p) {
    // Outside the new picture the old one fades to the new frame's black; inside, the pictures mix.
    // Where the old frame is black already there is nothing to fade.
    const QRect toRect = PictureRectAt(frame, to, {});
    const QRect fromRect = PictureRectAt(frame, from, {});
    QPoint shift;
    if (QImage *target = MixTarget(painter, frame, from, to, shift)) {
        MixLayersInBands(*target, shift, frame, QRect(QPoint(), frame), PlainLayer(from, fromRect),
                         PlainLayer(to, toRect), PictureAlpha(p), FillAlpha(p));
        return;
    }
    PaintFrameAt(painter, frame, from, {});
    painter.save();
    painter.setOpacity(p);
    for (const QRect &fading : QRegion(fromRect).subtracted(QRegion(toRect)))
        painter.fillRect(fading, Qt::black);
    if (!to.isNull())
        painter.drawImage(toRect.topLeft(), to);
    painter.restore();
}

// The new frame where `shown` says, the old one everywhere else; each pixel is painted once.
void PaintSplit(QPainter &painter, QSize frame, const QImage &from, const QImage &to, const QRegion &shown) {
    for (const QRect &part : QRegion(QRect(QPoint(), frame)).subtracted(shown))
        PaintFramePart(painter, frame, from, {}, part);
    for (const QRect &part : shown)
        PaintFramePart(painter, frame, to, {}, part);
}

void PaintWipe(QPainter &painter, QSize frame, const QImage &from, const QImage &to, int direction,
               double p) {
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
    PaintSplit(painter, frame, from, to, QRegion(shown));
}

void PaintBlinds(QPainter &painter, QSize frame, const QImage &from, const QImage &to, int direction,
                 double p) {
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
    PaintSplit(painter, frame, from, to, shown);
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
    // The old picture rushes towards the viewer and fades, uncovering the new one. Where the grown
    // picture lies, the two are mixed in one pass where the painter allows it; else the grown one
    // is copied first and the new frame mixed over it, never scaled and mixed in one slow step.
    const QRect all(QPoint(), frame);
    QRect grown;
    if (!from.isNull()) {
        const QSizeF size(from.width() * (1.0 + p), from.height() * (1.0 + p));
        grown = QRectF(QPointF((frame.width() - size.width()) / 2.0, (frame.height() - size.height()) / 2.0),
                       size)
                    .toRect();
    }
    const QRect inside = grown.intersected(all);
    QPoint shift;
    QImage *target = inside.isEmpty() ? nullptr : MixTarget(painter, frame, from, to, shift);
    for (const QRect &part : QRegion(all).subtracted(QRegion(inside)))
        PaintFramePart(painter, frame, to, {}, part);
    if (inside.isEmpty())
        return;
    if (target) {
        // The grown picture read pixel by pixel as the painter's quick draw reads it, mixed with
        // the new frame in the same pass.
        MixLayersInBands(*target, shift, frame, inside, NearestLayer(from, grown, inside, frame),
                         PlainLayer(to, PictureRectAt(frame, to, {})), PictureAlpha(p), FillAlpha(p));
        return;
    }
    painter.save();
    painter.setClipRect(inside, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(grown, from);
    painter.setClipping(false);
    painter.setOpacity(p);
    PaintFramePart(painter, frame, to, {}, inside);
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

std::span<const double> CostliestMoments(TransitionKind kind) {
    // The spin costs most while its picture is large and turned far from upright; the zoom while the
    // old picture covers the frame; the others cost the same all through.
    static constexpr double Spin[] = {0.75, 0.9, 0.99};
    static constexpr double Zoom[] = {0.1, 0.95};
    static constexpr double Even[] = {0.5};
    switch (kind) {
    case TransitionKind::Spin:
        return Spin;
    case TransitionKind::Zoom:
        return Zoom;
    default:
        return Even;
    }
}

void PaintStill(QPainter &painter, QSize frame, const QImage &picture) {
    PaintFrameAt(painter, frame, picture, {});
}

void PaintPanZoom(QPainter &painter, QSize frame, const QImage &picture, double time, double angle) {
    // How much larger the picture is at the middle of its time, and how much of that growth the
    // drift may use, so the picture always covers its own place.
    constexpr double ZoomShare = 0.05;
    constexpr double DriftShare = 0.8;
    const double swing = std::pow(std::sin(std::numbers::pi * std::clamp(time, 0.0, 1.0)), 2.0);
    if (picture.isNull() || swing <= 0.0) {
        PaintStill(painter, frame, picture);
        return;
    }
    const QRect shown = PictureRectAt(frame, picture, {});
    FillAround(painter, QRect(QPoint(), frame), shown);
    const double scale = 1.0 + ZoomShare * swing;
    const double half = (scale - 1.0) / 2.0 * DriftShare;
    const QPointF centre(shown.x() + picture.width() / 2.0 + half * picture.width() * std::cos(angle),
                         shown.y() + picture.height() / 2.0 + half * picture.height() * std::sin(angle));
    // Slow motion shows every step, so the picture is resampled smoothly: straight into the frame
    // where the painter allows it, else by the painter's own smooth transform.
    QPoint shift;
    if (QImage *target = DirectTarget(painter, shown, shift)) {
        const QPointF origin = centre - QPointF(picture.width(), picture.height()) * (scale / 2.0) + shift;
        if (DrawScaledUp(*target, shown.translated(shift), picture, origin, scale))
            return;
    }
    painter.save();
    painter.setClipRect(shown, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
    painter.restore();
}

void PaintTransition(QPainter &painter, QSize frame, const QImage &from, const QImage &to,
                     TransitionKind kind, int direction, double progress) {
    const double p = std::clamp(progress, 0.0, 1.0);
    // The end of every change is the new picture standing, exactly as it stands afterwards.
    if (p >= 1.0) {
        PaintStill(painter, frame, to);
        return;
    }
    switch (kind) {
    case TransitionKind::Spin:
        PaintSpin(painter, frame, from, to, p);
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
