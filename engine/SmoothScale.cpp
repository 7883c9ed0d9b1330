#include "SmoothScale.h"

#include <QPaintEngine>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zanto {

namespace {

// Picture positions are counted in 1/65536 of a pixel; a pixel mixes its two neighbours in steps
// of 1/64, fine enough for motion of a fraction of a pixel a frame.
constexpr int FractionBits = 16;
constexpr int WeightBits = 6;
constexpr quint32 WeightOne = 1u << WeightBits;
constexpr qint64 One = qint64(1) << FractionBits;

// Each channel of `a` and `b` mixed as (a * (64 - w) + b * w) / 64, rounded down.
inline quint32 Mix(quint32 a, quint32 b, quint32 w) {
    const quint32 iw = WeightOne - w;
    const quint32 even = ((((a & 0xff00ff) * iw + (b & 0xff00ff) * w)) >> WeightBits) & 0xff00ff;
    const quint32 odd =
        ((((a >> 8) & 0xff00ff) * iw + ((b >> 8) & 0xff00ff) * w) << (8 - WeightBits)) & 0xff00ff00;
    return even | odd;
}

inline quint32 WeightOf(qint64 position) {
    return quint32(position >> (FractionBits - WeightBits)) & (WeightOne - 1);
}

// Where each frame pixel of a row reads the mixed row: between pixels p and p + 1 with weight w.
// The same for every row of a frame, so it is worked out once. Groups of frame pixels that read
// neighbouring pixels are mixed many at a time.
struct RowPlan {
    std::vector<int> from;            // p per frame pixel
    std::vector<quint32> weight;      // w per frame pixel
    std::vector<int> groupFrom;       // p of a group's first pixel; -1: its pixels stall, one by one
    std::vector<qint32> groupSteps;   // per group, where wanted: each pixel's p less the first one's
    std::vector<quint8> groupWeights; // per group: the channels' weights as the mixing code takes them
};

void PlanPixels(RowPlan &plan, int count, qint64 u, qint64 step, qint64 last) {
    plan.from.resize(size_t(count));
    plan.weight.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const qint64 at = std::clamp(u + i * step, qint64(0), last);
        plan.from[size_t(i)] = int(at >> FractionBits);
        plan.weight[size_t(i)] = WeightOf(at);
    }
}

// A group's pixel k, and the place of its first channel weight among the group's weights.
using WeightPlace = size_t (*)(size_t k);

void PlanGroups(RowPlan &plan, int groupSize, size_t weightBytes, WeightPlace place, bool pairs) {
    const size_t groups = plan.from.size() / size_t(groupSize);
    plan.groupFrom.resize(groups);
    plan.groupWeights.assign(groups * weightBytes, 0);
    for (size_t g = 0; g < groups; ++g) {
        const size_t first = g * size_t(groupSize);
        const int p = plan.from[first];
        plan.groupFrom[g] = plan.from[first + size_t(groupSize) - 1] == p + groupSize - 1 ? p : -1;
        quint8 *weights = &plan.groupWeights[g * weightBytes];
        for (size_t k = 0; k < size_t(groupSize); ++k) {
            const auto w = quint8(plan.weight[first + k]);
            const auto iw = quint8(WeightOne - w);
            quint8 *at = weights + place(k);
            for (size_t c = 0; c < 4; ++c) {
                if (pairs) { // byte pairs (64 - w, w) per channel
                    at[2 * c] = iw;
                    at[2 * c + 1] = w;
                } else { // 16-bit channels: 64 - w in one vector, w in the next, 16 bytes on
                    at[2 * c] = iw;
                    at[16 + 2 * c] = w;
                }
            }
        }
    }
}

void OneByOne(const quint32 *row, quint32 *out, const RowPlan &plan, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
        out[i] = Mix(row[plan.from[i]], row[plan.from[i] + 1], plan.weight[i]);
}

#if defined(__SSE2__)
// Groups of four, in 16-bit channels: pixels 0 and 1 in the first vector pair, 2 and 3 in the second.
size_t SseWeightPlace(size_t k) {
    return (k / 2) * 32 + (k % 2) * 8;
}

inline __m128i MixChannels(__m128i a, __m128i b, __m128i iw, __m128i w) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, iw), _mm_mullo_epi16(b, w)), WeightBits);
}

inline __m128i MixPixels(__m128i a, __m128i b, const __m128i *w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = MixChannels(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
                                    _mm_loadu_si128(w), _mm_loadu_si128(w + 1));
    const __m128i high = MixChannels(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
                                     _mm_loadu_si128(w + 2), _mm_loadu_si128(w + 3));
    return _mm_packus_epi16(low, high);
}

void MixRowsSse2(const quint32 *a, const quint32 *b, quint32 *out, int count, quint32 w,
                 const quint32 *ahead) {
    const __m128i weights[4] = {_mm_set1_epi16(short(WeightOne - w)), _mm_set1_epi16(short(w)),
                                _mm_set1_epi16(short(WeightOne - w)), _mm_set1_epi16(short(w))};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        if ((i & 15) == 0)
            __builtin_prefetch(ahead + i);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         MixPixels(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i)), weights));
    }
    for (; i < count; ++i)
        out[i] = Mix(a[i], b[i], w);
}

void StretchRowSse2(const quint32 *row, quint32 *out, const RowPlan &plan) {
    for (size_t g = 0; g < plan.groupFrom.size(); ++g) {
        const int p = plan.groupFrom[g];
        if (p < 0) {
            OneByOne(row, out, plan, g * 4, g * 4 + 4);
            continue;
        }
        const auto *w = reinterpret_cast<const __m128i *>(&plan.groupWeights[g * 64]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + g * 4),
                         MixPixels(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + p)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + p + 1)), w));
    }
    OneByOne(row, out, plan, plan.groupFrom.size() * 4, plan.from.size());
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZANTO_SMOOTH_SCALE_AVX2 1
// Groups of eight, in byte pairs: each half of a 256-bit vector holds two pixels of the low
// unpacking (0, 1 and 4, 5) or of the high one (2, 3 and 6, 7).
size_t Avx2WeightPlace(size_t k) {
    static constexpr size_t Places[8] = {0, 8, 32, 40, 16, 24, 48, 56};
    return Places[k];
}

__attribute__((target("avx2"))) void MixRowsAvx2(const quint32 *a, const quint32 *b, quint32 *out, int count,
                                                 quint32 w, const quint32 *ahead) {
    const __m256i weights = _mm256_set1_epi16(short((w << 8) | (WeightOne - w)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        if ((i & 15) == 0)
            __builtin_prefetch(ahead + i);
        const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        const __m256i low =
            _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(pa, pb), weights), WeightBits);
        const __m256i high =
            _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(pa, pb), weights), WeightBits);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_packus_epi16(low, high));
    }
    for (; i < count; ++i)
        out[i] = Mix(a[i], b[i], w);
}

// Eight pixels read at most eight neighbouring ones, since a frame pixel moves at most one pixel
// along the row: each group picks its pixels' pairs out of the eight from its first p on.
void PlanAvx2Steps(RowPlan &plan) {
    plan.groupSteps.resize(plan.groupFrom.size() * 8);
    for (size_t g = 0; g < plan.groupFrom.size(); ++g) {
        plan.groupFrom[g] = plan.from[g * 8];
        for (size_t k = 0; k < 8; ++k)
            plan.groupSteps[g * 8 + k] = plan.from[g * 8 + k] - plan.from[g * 8];
    }
}

__attribute__((target("avx2"))) void StretchRowAvx2(const quint32 *row, quint32 *out, const RowPlan &plan) {
    for (size_t g = 0; g < plan.groupFrom.size(); ++g) {
        const int p = plan.groupFrom[g];
        const auto *w = reinterpret_cast<const __m256i *>(&plan.groupWeights[g * 64]);
        const __m256i steps = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(&plan.groupSteps[g * 8]));
        const __m256i pa = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + p)), steps);
        const __m256i pb = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + p + 1)), steps);
        const __m256i low = _mm256_srli_epi16(
            _mm256_maddubs_epi16(_mm256_unpacklo_epi8(pa, pb), _mm256_loadu_si256(w)), WeightBits);
        const __m256i high = _mm256_srli_epi16(
            _mm256_maddubs_epi16(_mm256_unpackhi_epi8(pa, pb), _mm256_loadu_si256(w + 1)), WeightBits);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + g * 8), _mm256_packus_epi16(low, high));
    }
    OneByOne(row, out, plan, plan.groupFrom.size() * 8, plan.from.size());
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The two steps of a frame row, in the widest form the processor has; all give the same pixels.
struct Mixer {
    void (*mixRows)(const quint32 *, const quint32 *, quint32 *, int, quint32, const quint32 *) = nullptr;
    void (*stretchRow)(const quint32 *, quint32 *, const RowPlan &) = nullptr;
};

#if !defined(__SSE2__)
void MixRowsPlain(const quint32 *a, const quint32 *b, quint32 *out, int count, quint32 w,
                  const quint32 *ahead) {
    for (int i = 0; i < count; ++i) {
        if ((i & 15) == 0)
            __builtin_prefetch(ahead + i);
        out[i] = Mix(a[i], b[i], w);
    }
}

void StretchRowPlain(const quint32 *row, quint32 *out, const RowPlan &plan) {
    OneByOne(row, out, plan, 0, plan.from.size());
}
#endif

Mixer PlanMixer(RowPlan &plan) {
#if defined(ZANTO_SMOOTH_SCALE_AVX2)
    if (HasAvx2()) {
        PlanGroups(plan, 8, 64, Avx2WeightPlace, true);
        PlanAvx2Steps(plan);
        return {MixRowsAvx2, StretchRowAvx2};
    }
#endif
#if defined(__SSE2__)
    PlanGroups(plan, 4, 64, SseWeightPlace, false);
    return {MixRowsSse2, StretchRowSse2};
#else
    return {MixRowsPlain, StretchRowPlain};
#endif
}

bool IsOpaqueTarget(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

bool DrawScaledUp(QImage &target, const QRect &area, const QImage &picture, QPointF origin, double scale) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32 || !IsOpaqueTarget(target.format()) ||
        !(scale >= 1.0))
        return false;
    const QRect out = area.intersected(target.rect());
    if (out.isEmpty())
        return true;
    const int w = picture.width();
    const int h = picture.height();
    // The frame pixel's centre x + 0.5 shows the picture at (x + 0.5 - origin) / scale, which lies
    // between the centres of its pixels p and p + 1 at p + 0.5 + weight.
    const qint64 step = std::llround(double(One) / scale);
    const qint64 uStart = std::llround(((out.left() + 0.5 - origin.x()) / scale - 0.5) * double(One));
    const qint64 vStart = std::llround(((out.top() + 0.5 - origin.y()) / scale - 0.5) * double(One));
    const qint64 uLast = qint64(w - 1) << FractionBits;
    const qint64 vLast = qint64(h - 1) << FractionBits;
    // The columns of the picture the frame's row reads, and one beyond the last for its right neighbour.
    const int first = int(std::clamp(uStart, qint64(0), uLast) >> FractionBits);
    const int last = std::min(
        w - 1, int(std::clamp(uStart + (out.width() - 1) * step, qint64(0), uLast) >> FractionBits) + 1);
    RowPlan plan;
    PlanPixels(plan, out.width(), uStart, step, uLast);
    const Mixer mixer = PlanMixer(plan);
    // The mixed row, with room for reading a group's pixels beyond its end.
    std::vector<quint32> mixed(size_t(w) + 1 + 8);
    for (int y = out.top(); y <= out.bottom(); ++y) {
        const qint64 v = std::clamp(vStart + (y - out.top()) * step, qint64(0), vLast);
        const int row = int(v >> FractionBits);
        const auto *upper = reinterpret_cast<const quint32 *>(picture.constScanLine(row));
        const auto *lower =
            reinterpret_cast<const quint32 *>(picture.constScanLine(std::min(row + 1, h - 1)));
        // The row after this pair is fetched from memory while this one is worked on.
        const auto *ahead =
            reinterpret_cast<const quint32 *>(picture.constScanLine(std::min(row + 2, h - 1)));
        mixer.mixRows(upper + first, lower + first, mixed.data() + first, last - first + 1, WeightOf(v),
                      ahead + first);
        mixed[size_t(last) + 1] = mixed[size_t(last)];
        mixer.stretchRow(mixed.data(), reinterpret_cast<quint32 *>(target.scanLine(y)) + out.left(), plan);
    }
    return true;
}

QImage *DirectTarget(QPainter &painter, const QRect &area, QPoint &shift) {
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    // Writing into a shared image would detach it from the painter.
    if (!image->isDetached() || !IsOpaqueTarget(image->format()))
        return nullptr;
    // In the image's own pixels, whatever its device pixel ratio; a scale that cancels the ratio
    // leaves rounding of a few units in the last place, which the transform's type ignores.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy()))
        return nullptr;
    if (painter.hasClipping() || painter.opacity() < 1.0 ||
        (painter.compositionMode() != QPainter::CompositionMode_SourceOver &&
         painter.compositionMode() != QPainter::CompositionMode_Source))
        return nullptr;
    shift = QPoint(int(transform.dx()), int(transform.dy()));
    const QRect onImage = area.translated(shift);
    if (!image->rect().contains(onImage))
        return nullptr;
    // A paint of part of a window may only touch that part.
    const QRegion allowed = engine->systemClip();
    if (!allowed.isEmpty() && !QRegion(onImage).subtracted(allowed).isEmpty())
        return nullptr;
    return image;
}

} // namespace zanto
