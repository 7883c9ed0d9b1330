// The one-pass mixing of the fading changes: the same pixels as the painter's opacity mix, for every
// opacity, in every form the processor runs, and in whole frames of each change that uses it.
#include "FrameMix.h"
#include "ImageCompare.h"
#include "SmoothScale.h"
#include "Transition.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace zanto::test {
namespace {

// Detail everywhere (gradients and rings), so a pixel read from the wrong place shows.
QImage Detailed(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 255 / size.width() + seed * 40) % 256, (y * 255 / size.height()) ^ seed,
                                int(127.5 + 127.5 * std::sin((x * x + y * y * seed) / 300.0))));
    return image;
}

// A row holding every channel value, under a row holding them in another order.
std::vector<quint32> EveryValue(int seed) {
    std::vector<quint32> row(259);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = qRgb(int(i * 7 + seed) % 256, int(i + seed * 3) % 256, 255 - int(i * 13 + seed) % 256);
    return row;
}

QImage RowImage(const std::vector<quint32> &row) {
    QImage image(int(row.size()), 1, QImage::Format_RGB32);
    std::copy(row.begin(), row.end(), reinterpret_cast<quint32 *>(image.scanLine(0)));
    return image;
}

const char *FormName(MixForm form) {
    switch (form) {
    case MixForm::Plain:
        return "plain";
    case MixForm::Sse2:
        return "SSE2";
    case MixForm::Avx2:
        return "AVX2";
    }
    return "?";
}

// For each opacity in steps of 1/1000: a picture drawn and black filled over another at that
// opacity by the painter, and the same mixed by each form.
TEST(FrameMix, MixesAsThePainterAtEveryOpacityInEveryForm) {
    const std::vector<quint32> under = EveryValue(1);
    const std::vector<quint32> top = EveryValue(5);
    const QImage topImage = RowImage(top);
    const int count = int(under.size());
    for (int step = 0; step <= 1000; ++step) {
        const double opacity = step / 1000.0;
        QImage drawn = RowImage(under);
        QImage filled = RowImage(under);
        {
            QPainter painter(&drawn);
            painter.setOpacity(opacity);
            painter.drawImage(0, 0, topImage);
        }
        {
            QPainter painter(&filled);
            painter.setOpacity(opacity);
            painter.fillRect(filled.rect(), Qt::black);
        }
        const std::vector<quint32> black(under.size(), 0xff000000u);
        for (const MixForm form : {MixForm::Plain, MixForm::Sse2, MixForm::Avx2}) {
            if (!HasMixForm(form))
                continue;
            std::vector<quint32> mixed(under.size());
            MixRowIn(form, under.data(), top.data(), mixed.data(), count, PictureAlpha(opacity));
            ASSERT_EQ(0, std::memcmp(mixed.data(), drawn.constScanLine(0), mixed.size() * 4))
                << FormName(form) << " picture at opacity " << opacity;
            MixRowIn(form, under.data(), black.data(), mixed.data(), count, FillAlpha(opacity));
            ASSERT_EQ(0, std::memcmp(mixed.data(), filled.constScanLine(0), mixed.size() * 4))
                << FormName(form) << " black at opacity " << opacity;
        }
    }
}

struct Pictures {
    const char *name;
    QSize frame;
    QSize from; // empty: no picture
    QSize to;
};

// Each fading change at many moments, painted straight into the frame (also at a whole-pixel
// offset in a larger image) and by the painter alone (kept from the direct path by a clip that
// hides nothing): the frames are the same, and the direct mixing writes nothing beside the frame
// (the spin's turning picture, drawn by the painter, may reach beyond it).
TEST(FrameMix, FadingChangesPaintAsThePainterDoes) {
    const Pictures cases[] = {
        {"pillar- then letter-boxed, odd width", {203, 117}, {151, 117}, {203, 95}},
        {"letter- then pillar-boxed", {160, 90}, {160, 61}, {117, 90}},
        {"both filling the frame", {97, 55}, {97, 55}, {97, 55}},
        {"no old picture", {101, 60}, {}, {79, 60}},
        {"no new picture", {101, 60}, {101, 43}, {}},
    };
    const TransitionKind kinds[] = {TransitionKind::Dissolve, TransitionKind::Zoom, TransitionKind::Spin};
    const double moments[] = {0.0, 0.004, 0.1, 0.37, 0.5, 0.731, 0.96, 0.9995};
    const QPoint offsets[] = {{0, 0}, {7, 3}};
    for (const Pictures &c : cases) {
        const QImage from = c.from.isEmpty() ? QImage() : Detailed(c.from, 1);
        const QImage to = c.to.isEmpty() ? QImage() : Detailed(c.to, 2);
        for (const TransitionKind kind : kinds)
            for (const double p : moments)
                for (const QPoint offset : offsets) {
                    const QRect frameArea(offset, c.frame);
                    QImage direct(c.frame + QSize(offset.x() * 2, offset.y() * 2), QImage::Format_RGB32);
                    direct.fill(Qt::magenta);
                    QImage painted = direct.copy();
                    {
                        QPainter painter(&direct);
                        painter.translate(offset);
                        QPoint shift;
                        ASSERT_NE(nullptr, DirectTarget(painter, QRect(QPoint(), c.frame), shift));
                        PaintTransition(painter, c.frame, from, to, kind, 0, p);
                    }
                    {
                        QPainter painter(&painted);
                        painter.translate(offset);
                        painter.setClipRect(QRect(QPoint(), c.frame));
                        PaintTransition(painter, c.frame, from, to, kind, 0, p);
                    }
                    EXPECT_EQ(0, MaxDifference(direct, painted, frameArea))
                        << c.name << ", " << TransitionName(kind) << " at " << p << ", offset " << offset.x();
                    if (kind != TransitionKind::Spin) {
                        EXPECT_EQ(0, MaxDifference(direct, painted, direct.rect()))
                            << c.name << ", " << TransitionName(kind) << " beside the frame";
                    }
                }
    }
}

// A large frame's fading changes are drawn in bands of rows, each on a thread of its own, and a
// spin's picture turned far from upright in strips of each band: the same frame; the spin's but for a
// pixel or two on the turned picture's edge where each band's or strip's painter meets it on its own
// (here four bands of the spin, six strips of each, two bands of the fading changes): at most some
// hundred pixels, where a band or strip left out or drawn twice would differ in thousands.
TEST(FrameMix, LargeFramesInBandsPaintAsThePainterDoes) {
    const QSize frame(2880, 1620);
    const QImage from = Detailed({2160, 1620}, 1);
    const QImage to = Detailed({2880, 1620}, 2);
    const QPoint offset(5, 3);
    const QRect frameArea(offset, frame);
    for (const TransitionKind kind : {TransitionKind::Spin, TransitionKind::Dissolve, TransitionKind::Zoom})
        for (const double p : {0.05, 0.37, 0.731, 0.8, 0.9, 0.99}) {
            QImage direct(frame + QSize(10, 6), QImage::Format_RGB32);
            direct.fill(Qt::magenta);
            QImage painted = direct.copy();
            {
                QPainter painter(&direct);
                painter.translate(offset);
                PaintTransition(painter, frame, from, to, kind, 0, p);
            }
            {
                QPainter painter(&painted);
                painter.translate(offset);
                painter.setClipRect(QRect(QPoint(), frame));
                PaintTransition(painter, frame, from, to, kind, 0, p);
            }
            int differing = 0;
            for (int y = frameArea.top(); y <= frameArea.bottom(); ++y)
                for (int x = frameArea.left(); x <= frameArea.right(); ++x)
                    differing += direct.pixel(x, y) != painted.pixel(x, y);
            EXPECT_LE(differing, kind == TransitionKind::Spin ? 100 : 0)
                << TransitionName(kind) << " at " << p;
        }
}

} // namespace
} // namespace zanto::test
