#pragma once
// Two opaque pictures mixed straight into a frame in one pass, with the same pixels as the painter
// gives when it draws one over the other at an opacity: the changes that fade (dissolve, zoom, the
// spin's darkening) write each frame pixel once instead of copying it and then blending over it.
// Integer arithmetic only (AVX2 or SSE2 where the processor has them, the same sums otherwise).
#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

namespace zanto {

// The whole alpha 0..255 the painter mixes with when it draws a picture, or fills with a colour,
// at `opacity` 0..1 (the two round differently).
int PictureAlpha(double opacity);
int FillAlpha(double opacity);

// Each channel of `top` * alpha + `under` * (255 - alpha), divided by 255 and rounded, as the
// painter mixes an opaque source over an opaque frame.
void MixRow(const quint32 *under, const quint32 *top, quint32 *out, int count, int alpha);

// The forms MixRow may take; all give the same pixels. MixRowIn runs one form (the next narrower one
// when the processor lacks it), so each can be checked on its own.
enum class MixForm { Plain, Sse2, Avx2 };
bool HasMixForm(MixForm form);
void MixRowIn(MixForm form, const quint32 *under, const quint32 *top, quint32 *out, int count, int alpha);

// A picture (RGB32) lying in the frame at `rect`, black around it; null: all black. A scaled
// picture reads, for each frame column and row, the picture's column and row given by `columns`
// and `rows` (indexed by frame position).
struct MixLayer {
    const QImage *picture = nullptr;
    QRect rect;
    std::vector<int> columns;
    std::vector<int> rows;
};

// `picture` shown unscaled at `rect`.
MixLayer PlainLayer(const QImage &picture, const QRect &rect);

// `picture` enlarged into `rect` by the painter's quick (nearest-pixel) draw, as far as it shows in
// `clip`, on a frame of `frame` size: each frame pixel reads the same picture pixel as the painter's
// draw would (at any whole-pixel shift of the frame). Null layer for an empty or null picture.
MixLayer NearestLayer(const QImage &picture, const QRect &rect, const QRect &clip, QSize frame);

// Writes the part `area` of the frame into `target` at `area` + `shift`: `top` mixed over `under` at
// `pictureAlpha` where the top picture lies, black mixed over `under` at `fillAlpha` elsewhere. The
// target must be RGB32 or premultiplied ARGB32 and hold the shifted area; a layer's rect is where it
// lies in the frame (a scaled layer's maps cover the part of `area` it lies in).
void MixLayers(QImage &target, QPoint shift, const QRect &area, const MixLayer &under, const MixLayer &top,
               int pictureAlpha, int fillAlpha);

} // namespace zanto
