#pragma once
// The ways one picture gives way to the next, and the painting of one moment of each. Pictures
// come fitted to the frame (see PictureDecoder) and are shown centred on black; a null picture is
// a black frame. Painting uses QPainter on the caller's frame and keeps no state; it paints every
// pixel of the frame once where it can (no full-screen fill under a picture; the fading changes mix
// their pictures straight into the frame when the painter draws plainly into an image, see
// FrameMix). In-between frames use the quick transform; the end of a change is the still picture
// itself.
#include <QImage>
#include <QPainter>
#include <QSize>

#include <span>

namespace zanto {

enum class TransitionKind { Spin, Dissolve, Wipe, Blinds, Slide, Zoom };
inline constexpr int TransitionKindCount = 6;

const char *TransitionName(TransitionKind kind);

// One moment of a change from `from` to `to`; `progress` runs from 0 (all `from`) to 1 (all `to`).
// `direction` 0..3 picks the side a wipe or slide comes from (left, right, top, bottom) and whether
// blinds run across or down.
void PaintTransition(QPainter &painter, QSize frame, const QImage &from, const QImage &to,
                     TransitionKind kind, int direction, double progress);
// The moments (progress 0..1) of a change of `kind` whose frames cost the most to paint.
std::span<const double> CostliestMoments(TransitionKind kind);
// A picture standing still, centred on black.
void PaintStill(QPainter &painter, QSize frame, const QImage &picture);
// A picture standing with a gentle pan and zoom, at `time` 0..1 of its standing: it grows by a few
// per cent towards the middle of the time and drifts towards `angle` (radians), and comes back, so
// that at 0 and 1 it is exactly the still picture and the changes before and after stay seamless.
// It never leaves the picture's own place on the screen (the black around it stays black).
void PaintPanZoom(QPainter &painter, QSize frame, const QImage &picture, double time, double angle);

} // namespace zanto
