/*
 * Blends two picture layers, with black wherever a layer has no picture, into a rectangle of a
 * 32-bit frame. PlainLayer and NearestLayer describe where a picture lies and, if it is scaled,
 * which picture pixel each frame pixel takes. MixLayers clips both layers to the area, lets a
 * RowSource supply each row, and cuts the row into stretches that go to the fastest row mixer the
 * processor offers. The plain, SSE2 and AVX2 mixers compute the same formula, so the choice
 * changes speed and not pixels. Layers only point at their pictures, which must outlive them.
 */
#include "FrameMix.h"

#include <QPainter>

#include <algorithm>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zanto {

namespace {

constexpr quint32 Black = 0xff000000u;

// Each channel of a and b as (a * (255 - alpha) + b * alpha) / 255, rounded: two channels at a
// time in the halves of a 32-bit word, the division by 255 as (v + v / 256 + 128) / 256.
inline quint32 MixPixel(quint32 a, quint32 b, quint32 alpha) {
    // For channels 200 and 100 at alpha 64 the sum is 200 * 191 + 100 * 64 = 44600, and (44600 +
    // 174 + 128) >> 8 gives 175. Alpha 0 returns `a` exactly and 255 returns `b`, and two opaque
    // pixels stay opaque.
    const quint32 ia = 255 - alpha;
    quint32 even = (a & 0xff00ff) * ia + (b & 0xff00ff) * alpha;
    // A half holds at most 65025 + 254 + 128 = 65407, so nothing carries into the channel above
    // it.
    even = ((even + ((even >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 odd = ((a >> 8) & 0xff00ff) * ia + ((b >> 8) & 0xff00ff) * alpha;
    // These channels were moved down by 8 bits, so the division by 256 and the move back up cancel
    // out and only the mask remains.
    odd = (odd + ((odd >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return even | odd;
}

void MixRowPlain(const quint32 *under, const quint32 *top, quint32 *out, int count, int alpha) {
    for (int i = 0; i < count; ++i)
        out[i] = MixPixel(under[i], top[i], quint32(alpha));
}

#if defined(__SSE2__)
// Sixteen-bit channels: the products stay below 65536, so the sums wrap nowhere.
inline __m128i MixChannelsSse2(__m128i a, __m128i b, __m128i ia, __m128i alpha) {
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(a, ia), _mm_mullo_epi16(b, alpha));
    v = _mm_add_epi16(v, _mm_add_epi16(_mm_srli_epi16(v, 8), _mm_set1_epi16(0x80)));
    // The shift must be the logical one: sums above 32767 would count as negative in an arithmetic
    // shift.
    return _mm_srli_epi16(v, 8);
}

void MixRowSse2(const quint32 *under, const quint32 *top, quint32 *out, int count, int alpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ia = _mm_set1_epi16(short(255 - alpha));
    const __m128i al = _mm_set1_epi16(short(alpha));
    int i = 0;
    // With a count of 10, two rounds mix 8 pixels and the plain mixer does the last 2, so no load
    // or store passes the end of the row.
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(under + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + i));
        const __m128i low = MixChannelsSse2(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), ia, al);
        const __m128i high = MixChannelsSse2(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), ia, al);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(low, high));
    }
    MixRowPlain(under + i, top + i, out + i, count - i, alpha);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZANTO_FRAME_MIX_AVX2 1
// The target attribute lets this function use AVX2 although the rest of the file may be built
// without it. Such functions may run only after HasAvx2 has said yes.
__attribute__((target("avx2"))) inline __m256i MixChannelsAvx2(__m256i a, __m256i b, __m256i ia,
                                                               __m256i alpha) {
    __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(a, ia), _mm256_mullo_epi16(b, alpha));
    v = _mm256_add_epi16(v, _mm256_add_epi16(_mm256_srli_epi16(v, 8), _mm256_set1_epi16(0x80)));
    return _mm256_srli_epi16(v, 8);
}

__attribute__((target("avx2"))) void MixRowAvx2(const quint32 *under, const quint32 *top, quint32 *out,
                                                int count, int alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ia = _mm256_set1_epi16(short(255 - alpha));
    const __m256i al = _mm256_set1_epi16(short(alpha));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(under + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + i));
        // Unpacking works within each 128-bit half, and so does the packing below, so the pixels
        // return to their original order without a permute.
        const __m256i low =
            MixChannelsAvx2(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), ia, al);
        const __m256i high =
            MixChannelsAvx2(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), ia, al);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_packus_epi16(low, high));
    }
    MixRowPlain(under + i, top + i, out + i, count - i, alpha);
}

// Eight frame pixels of an enlarged row read at most eight neighbouring picture pixels: one load
// and one shuffle fetch them all. A group whose `bases` entry is -1 reads beyond that, or beyond
// the row's end, and is fetched pixel by pixel.
__attribute__((target("avx2"))) void GatherGroupsAvx2(const quint32 *row, const int *columns,
                                                      const int *bases, const qint32 *steps, size_t groups,
                                                      quint32 *out) {
    for (size_t g = 0; g < groups; ++g, out += 8, columns += 8, steps += 8) {
        if (bases[g] < 0) {
            for (int k = 0; k < 8; ++k)
                out[k] = row[columns[k]];
            continue;
        }
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + bases[g]));
        const __m256i picks = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(steps));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_permutevar8x32_epi32(pixels, picks));
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

using RowMixer = void (*)(const quint32 *, const quint32 *, quint32 *, int, int);

// A form that cannot run falls to the next simpler one: Avx2 to Sse2, then to Plain. The result
// can therefore be called at once, but it need not be the form asked for.
RowMixer MixerFor(MixForm form) {
#if defined(ZANTO_FRAME_MIX_AVX2)
    if (form == MixForm::Avx2 && HasAvx2())
        return MixRowAvx2;
#endif
#if defined(__SSE2__)
    if (form != MixForm::Plain)
        return MixRowSse2;
#endif
    (void)form;
    return MixRowPlain;
}

RowMixer BestMixer() {
    static const RowMixer best = MixerFor(MixForm::Avx2);
    return best;
}

// The columns [begin, end) and rows [top, bottom] of `area` that a layer's picture covers.
struct Span {
    // `end` is exclusive while `bottom` is inclusive. The default values cover no row and no
    // column, which is how a missing layer is expressed.
    int begin = 0;
    int end = 0;
    int top = 0;
    int bottom = -1;
    bool Covers(int y) const { return begin < end && y >= top && y <= bottom; }
};

Span SpanOf(const MixLayer &layer, const QRect &area) {
    if (!layer.picture || layer.picture->isNull())
        return {};
    const QRect covered = layer.rect.intersected(area);
    if (covered.isEmpty())
        return {};
    // QRect::right() is the last column inside the rectangle, so one is added for the exclusive
    // end.
    return {covered.left(), covered.right() + 1, covered.top(), covered.bottom()};
}

// The picture pixels of a layer's row along its span: straight from the picture when unscaled,
// else fetched through its column map into `scratch`. Groups of eight that read neighbouring
// pixels are fetched together where the processor can.
class RowSource {
public:
    RowSource(const MixLayer &layer, const Span &span) : layer_(layer), span_(span) {
        // An unscaled layer is read in place and needs neither the scratch row nor the groups.
        if (layer.columns.empty() || span.begin >= span.end)
            return;
        scratch_.resize(size_t(span.end - span.begin));
#if defined(ZANTO_FRAME_MIX_AVX2)
        if (!HasAvx2())
            return;
        const int width = layer.picture->width();
        const int groups = (span.end - span.begin) / 8;
        bases_.resize(size_t(groups));
        steps_.resize(size_t(groups) * 8);
        for (int g = 0; g < groups; ++g) {
            const int first = span.begin + g * 8;
            // Columns 10, 10, 11, 11, 12, 12, 13, 13 give base 10 and steps 0, 0, 1, 1, 2, 2, 3,
            // 3. The load takes 8 pixels from the base, so in a picture 17 wide this group is
            // marked -1, as 10 + 8 passes the row's end. A reduced picture whose columns spread
            // over more than 8 pixels is marked too.
            const int base = layer.columns[size_t(first)];
            bool near = base + 8 <= width;
            for (int k = 0; k < 8; ++k) {
                const int step = layer.columns[size_t(first + k)] - base;
                near = near && step >= 0 && step < 8;
                steps_[size_t(g * 8 + k)] = step;
            }
            bases_[size_t(g)] = near ? base : -1;
        }
#endif
    }

    // The first pixel returned belongs to frame column span_.begin. For a scaled layer the result
    // lies in `scratch_` and holds only until the next call; `y` must lie within the span's rows.
    const quint32 *Row(int y) {
        const QImage &picture = *layer_.picture;
        if (layer_.columns.empty())
            return reinterpret_cast<const quint32 *>(picture.constScanLine(y - layer_.rect.top())) +
                   (span_.begin - layer_.rect.left());
        const auto *row = reinterpret_cast<const quint32 *>(picture.constScanLine(layer_.rows[size_t(y)]));
        const int *columns = layer_.columns.data() + span_.begin;
        const int count = span_.end - span_.begin;
        int i = 0;
#if defined(ZANTO_FRAME_MIX_AVX2)
        if (!bases_.empty()) {
            GatherGroupsAvx2(row, columns, bases_.data(), steps_.data(), bases_.size(), scratch_.data());
            // Whole groups are done; the loop below fetches the last one to seven pixels, or the
            // full row when there are no groups.
            i = int(bases_.size()) * 8;
        }
#endif
        for (; i < count; ++i)
            scratch_[size_t(i)] = row[columns[i]];
        return scratch_.data();
    }

private:
    const MixLayer &layer_;
    Span span_;
    std::vector<quint32> scratch_;
    std::vector<int> bases_;
    std::vector<qint32> steps_;
};

// Where the painter's quick draw of a line of `length` pixels stretched over `begin`, `size` frame
// pixels, clipped to `shownBegin`, `shownSize`, takes each frame pixel from: found by letting the
// painter draw a line whose pixels are their own numbers. `across` draws a row, else a column.
std::vector<int> NearestMap(int length, int begin, int size, int shownBegin, int shownSize, int frameLength,
                            bool across) {
    // Pixel numbers use the 24 colour bits, and this value marks an untouched pixel, so `length`
    // must stay below it.
    constexpr quint32 Unset = 0xffffff;
    QImage line(across ? QSize(length, 1) : QSize(1, length), QImage::Format_RGB32);
    for (int i = 0; i < length; ++i)
        line.setPixel(across ? i : 0, across ? 0 : i, Black | quint32(i));
    QImage drawn(across ? QSize(frameLength, 1) : QSize(1, frameLength), QImage::Format_RGB32);
    drawn.fill(Black | Unset);
    {
        // The painter lives in its own block so that it has finished with `drawn` before the
        // pixels are read.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setClipRect(across ? QRect(shownBegin, 0, shownSize, 1) : QRect(0, shownBegin, 1, shownSize));
        painter.drawImage(across ? QRect(begin, 0, size, 1) : QRect(0, begin, 1, size), line);
    }
    // The map is indexed by frame position. Entries outside the shown part stay 0 and are not
    // read, because the layer's rectangle is that same part.
    std::vector<int> map(size_t(frameLength), 0);
    // A starting value in case the first pixel is untouched: 200 pixels stretched over 400 from
    // -100 and shown from 0 begin at 100 * 200 / 400 = 50.
    int last = std::clamp((shownBegin - begin) * length / std::max(1, size), 0, length - 1);
    for (int i = shownBegin; i < shownBegin + shownSize; ++i) {
        const quint32 value = (across ? drawn.pixel(i, 0) : drawn.pixel(0, i)) & Unset;
        // A pixel the painter left alone (it should leave none) repeats its neighbour.
        if (value != Unset)
            last = std::min(int(value), length - 1);
        map[size_t(i)] = last;
    }
    return map;
}

} // namespace

// Opacity becomes 0 to 256 steps and then 0 to 255, rounding down: 0.25 is 64 steps, and 64 * 255
// / 256 = 63.75 gives 63.
int PictureAlpha(double opacity) {
    return int(std::clamp(opacity, 0.0, 1.0) * 256.0) * 255 >> 8;
}

// Adds 127 before the shift, so the same 0.25 gives 64 here. The two scales differ by at most one,
// and both run from 0 to 255.
int FillAlpha(double opacity) {
    return (int(std::clamp(opacity, 0.0, 1.0) * 256.0) * 255 + 127) >> 8;
}

void MixRow(const quint32 *under, const quint32 *top, quint32 *out, int count, int alpha) {
    BestMixer()(under, top, out, count, alpha);
}

bool HasMixForm(MixForm form) {
    switch (form) {
    case MixForm::Plain:
        return true;
    case MixForm::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case MixForm::Avx2:
#if defined(ZANTO_FRAME_MIX_AVX2)
        return HasAvx2();
#else
        return false;
#endif
    }
    return false;
}

// Falls back as MixerFor does, so ask HasMixForm first when the result must come from that very
// form.
void MixRowIn(MixForm form, const quint32 *under, const quint32 *top, quint32 *out, int count, int alpha) {
    MixerFor(form)(under, top, out, count, alpha);
}

// Leaves the maps empty, which marks the layer as unscaled. `rect` must therefore be no larger
// than the picture, as rows are read from it pixel for pixel.
MixLayer PlainLayer(const QImage &picture, const QRect &rect) {
    MixLayer layer;
    if (!picture.isNull()) {
        layer.picture = &picture;
        layer.rect = rect;
    }
    return layer;
}

MixLayer NearestLayer(const QImage &picture, const QRect &rect, const QRect &clip, QSize frame) {
    MixLayer layer;
    const QRect shown = rect.intersected(clip).intersected(QRect(QPoint(), frame));
    if (picture.isNull() || shown.isEmpty())
        return layer;
    layer.picture = &picture;
    // The layer keeps the clipped rectangle, but the maps are made from the full `rect`, so
    // clipping does not change which picture pixel lands on a frame pixel.
    layer.rect = shown;
    layer.columns = NearestMap(picture.width(), rect.left(), rect.width(), shown.left(), shown.width(),
                               frame.width(), true);
    layer.rows = NearestMap(picture.height(), rect.top(), rect.height(), shown.top(), shown.height(),
                            frame.height(), false);
    return layer;
}

// `area` and both layers use frame coordinates, and `shift` leads from there to `target`: an area
// starting at column 300 with a shift of -300 fills the target from column 0. The area must lie
// within the target once shifted.
void MixLayers(QImage &target, QPoint shift, const QRect &area, const MixLayer &under, const MixLayer &top,
               int pictureAlpha, int fillAlpha) {
    if (area.isEmpty())
        return;
    const RowMixer mix = BestMixer();
    const Span u = SpanOf(under, area);
    const Span t = SpanOf(top, area);
    RowSource underRows(under, u);
    RowSource topRows(top, t);
    // One black row as wide as the area stands in for whichever layer is missing, in any stretch.
    const std::vector<quint32> black(size_t(area.width()), Black);
    // Where along a row the layers begin and end; between two cuts each pixel mixes the same way.
    int cuts[] = {area.left(), u.begin, u.end, t.begin, t.end, area.right() + 1};
    // With area 0 to 99, under 10 to 89 and top from 50 onwards, the cuts are 0, 10, 50, 90, 100,
    // 100: black, under fading to black, both pictures, top over black, and an empty stretch that
    // is skipped. An absent layer adds cuts at 0, which the clamping below makes harmless.
    std::sort(std::begin(cuts), std::end(cuts));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const quint32 *a = u.Covers(y) ? underRows.Row(y) : nullptr;
        const quint32 *b = t.Covers(y) ? topRows.Row(y) : nullptr;
        quint32 *out = reinterpret_cast<quint32 *>(target.scanLine(y + shift.y())) + shift.x();
        for (size_t c = 0; c + 1 < std::size(cuts); ++c) {
            const int x0 = std::max(cuts[c], area.left());
            const int x1 = std::min(cuts[c + 1], area.right() + 1);
            if (x0 >= x1)
                continue;
            const bool inUnder = a && x0 >= u.begin && x0 < u.end;
            const bool inTop = b && x0 >= t.begin && x0 < t.end;
            const quint32 *from = inUnder ? a + (x0 - u.begin) : black.data();
            if (!inTop && !inUnder) {
                std::fill(out + x0, out + x1, Black);
                continue;
            }
            // Outside its picture the top layer counts as black and fades in with `fillAlpha`, so
            // the under picture also darkens where the top one does not reach.
            mix(from, inTop ? b + (x0 - t.begin) : black.data(), out + x0, x1 - x0,
                inTop ? pictureAlpha : fillAlpha);
        }
    }
}

} // namespace zanto
