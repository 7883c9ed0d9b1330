// The quick smooth enlargement of the pan and zoom: close to the painter's own smooth transform at
// many sizes, shifts and edges, and used only where the painter would draw the same way.
#include "SmoothScale.h"
#include "ImageCompare.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace zanto::test {
namespace {

// Detail everywhere (gradients and rings), as photos have it; odd sizes so rows end off the groups.
QImage Detailed(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / size.width(), y * 255 / size.height(),
                                int(127.5 + 127.5 * std::sin((x * x + y * y) / 400.0))));
    return image;
}

TEST(SmoothScale, MatchesThePaintersSmoothTransform) {
    const QImage picture = Detailed({203, 117});
    struct Case {
        double scale;
        QPointF origin;
    };
    // Still, a little, the most the pan and zoom uses and more; moved by whole pixels and parts of
    // one (a move alone the painter rounds to whole pixels), and far enough for the edge to show.
    const Case cases[] = {{1.0, {0, 0}},        {1.0, {2, -3}},      {1.013, {-1.3, -0.7}},
                          {1.05, {-5.2, -2.9}}, {1.05, {3.6, 2.1}},  {1.5, {-40.25, -20.5}},
                          {2.0, {-10, -10}},    {1.0001, {-0.01, 0}}};
    for (const Case &c : cases) {
        const QRect area(0, 0, 211, 121);
        QImage quick(area.size(), QImage::Format_RGB32);
        quick.fill(Qt::black);
        ASSERT_TRUE(DrawScaledUp(quick, area.adjusted(1, 2, -3, -1), picture, c.origin, c.scale));
        QImage painted(area.size(), QImage::Format_RGB32);
        painted.fill(Qt::black);
        {
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setClipRect(area.adjusted(1, 2, -3, -1));
            painter.translate(c.origin);
            painter.scale(c.scale, c.scale);
            painter.drawImage(QPointF(), picture);
        }
        // Inside the picture: the two resample alike (the painter mixes in coarser steps).
        const QRectF covered(c.origin, QSizeF(picture.size()) * c.scale);
        const QRect inside =
            covered.toAlignedRect().adjusted(2, 2, -2, -2).intersected(area.adjusted(1, 2, -3, -1));
        EXPECT_LE(MaxDifference(quick, painted, inside), 12) << c.scale << " " << c.origin.x();
        // Nothing outside the area is touched.
        EXPECT_EQ(quick.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(quick.pixel(area.right(), area.bottom()), qRgb(0, 0, 0));
    }
}

TEST(SmoothScale, AtScaleOneOnWholePixelsItIsACopy) {
    const QImage picture = Detailed({61, 37});
    QImage target(80, 50, QImage::Format_RGB32);
    target.fill(Qt::black);
    ASSERT_TRUE(DrawScaledUp(target, QRect(5, 4, 61, 37), picture, QPointF(5, 4), 1.0));
    EXPECT_EQ(target.copy(5, 4, 61, 37), picture);
}

TEST(SmoothScale, RefusesWhatItCannotDraw) {
    QImage target(20, 20, QImage::Format_RGB32);
    QImage translucent(10, 10, QImage::Format_ARGB32);
    translucent.fill(Qt::transparent);
    EXPECT_FALSE(DrawScaledUp(target, target.rect(), translucent, {}, 1.0));
    EXPECT_FALSE(DrawScaledUp(target, target.rect(), Detailed({10, 10}), {}, 0.5));
    QImage indexed(20, 20, QImage::Format_Indexed8);
    EXPECT_FALSE(DrawScaledUp(indexed, indexed.rect(), Detailed({10, 10}), {}, 1.0));
}

TEST(SmoothScale, DrawsDirectlyOnlyWhereThePainterWouldDrawTheSame) {
    QImage frame(100, 60, QImage::Format_RGB32);
    const QRect area(10, 10, 50, 30);
    QPoint shift;
    {
        QPainter painter(&frame);
        EXPECT_EQ(DirectTarget(painter, area, shift), &frame);
        EXPECT_EQ(shift, QPoint(0, 0));
        painter.translate(5, 3);
        EXPECT_EQ(DirectTarget(painter, area, shift), &frame);
        EXPECT_EQ(shift, QPoint(5, 3));
        painter.translate(0.5, 0);
        EXPECT_EQ(DirectTarget(painter, area, shift), nullptr) << "part of a pixel";
        painter.resetTransform();
        painter.scale(0.5, 0.5);
        EXPECT_EQ(DirectTarget(painter, area, shift), nullptr) << "scaled";
        painter.resetTransform();
        EXPECT_EQ(DirectTarget(painter, QRect(80, 50, 30, 20), shift), nullptr) << "beyond the frame";
        painter.setClipRect(0, 0, 50, 50);
        EXPECT_EQ(DirectTarget(painter, area, shift), nullptr) << "clipped";
        painter.setClipping(false);
        painter.setOpacity(0.5);
        EXPECT_EQ(DirectTarget(painter, area, shift), nullptr) << "translucent";
        painter.setOpacity(1.0);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        EXPECT_EQ(DirectTarget(painter, area, shift), nullptr) << "mixing";
    }
    {
        const QImage shared = frame; // a copy that shares the pixels must not see the drawing
        QPainter painter(&frame);
        EXPECT_EQ(DirectTarget(painter, area, shift), &frame) << "the painter made its own copy";
    }
    QImage grey(100, 60, QImage::Format_Grayscale8);
    QPainter painter(&grey);
    EXPECT_EQ(DirectTarget(painter, area, shift), nullptr);
}

} // namespace
} // namespace zanto::test
