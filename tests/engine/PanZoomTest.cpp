// A gentle pan and zoom while a picture stands: moving between the changes, exactly still where a
// change meets it, never outside the picture's own place; rendered frames against references.
#include "ImageCompare.h"
#include "SaverFolder.h"
#include "ShowPlayer.h"
#include "ShowScript.h"
#include "Transition.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace zanto::test {
namespace {

const QSize FrameSize(320, 180);

// A picture with detail everywhere, so any movement shows; narrower than the frame (black sides).
void WritePattern(SaverFolder &saver, const QString &name, int hue) {
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv((hue + x / 4) % 360, 200, 80 + (x * y) % 170));
    MakeFolder(saver.PictureFolder());
    ASSERT_TRUE(image.save(saver.PictureFolder() + name, "BMP"));
}

TEST(PanZoom, MovesWhileAPictureStandsAndJoinsTheChangesSeamlessly) {
    SaverFolder saver;
    saver.WriteSettings();
    WritePattern(saver, QStringLiteral("a.bmp"), 0);
    WritePattern(saver, QStringLiteral("b.bmp"), 180);
    saver.WriteSequences({{QStringLiteral("S"),
                           QStringLiteral("Spin|4|1"),
                           {"a.bmp", "b.bmp"},
                           QStringLiteral("Motion=PanZoom\r\n")}},
                         QStringLiteral("4"));
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 2);
    // A change takes 1 s, then a picture stands 4 s.
    // The change ends on the still picture, where the motion starts.
    const QImage arrived = player.FrameAt(1000).copy();
    EXPECT_TRUE(player.IsMoving()) << "the standing picture moves";
    const QImage quarter = player.FrameAt(2000).copy();
    const QImage middle = player.FrameAt(3000).copy();
    const QImage late = player.FrameAt(4990).copy();
    EXPECT_GT(MaxDifference(arrived, quarter), 20);
    EXPECT_GT(MaxDifference(quarter, middle), 20);
    EXPECT_LE(MaxDifference(arrived, late), 8) << "back where it started as the next change begins";
    // The black beside the picture stays black: the picture never leaves its place.
    for (const QImage *frame : {&quarter, &middle})
        for (int y = 0; y < FrameSize.height(); y += 10) {
            EXPECT_EQ(qGray(frame->pixel(10, y)), 0);
            EXPECT_EQ(qGray(frame->pixel(FrameSize.width() - 11, y)), 0);
        }
    if (qEnvironmentVariableIsSet("ZANTO_UPDATE_REFERENCES")) {
        ASSERT_TRUE(middle.save(QStringLiteral(ZANTO_ENGINE_REFERENCES "/panzoom-middle.png")));
    }
    EXPECT_EQ(middle, QImage(QStringLiteral(ZANTO_ENGINE_REFERENCES "/panzoom-middle.png"))
                          .convertToFormat(QImage::Format_RGB32));

    // The same seed moves the same way.
    ShowPlayer again(ShowScript::Load(saver.Path()), FrameSize, 2);
    EXPECT_EQ(again.FrameAt(3000), middle);
}

// Once its standing is over and the next picture is still being decoded, the picture stays as it
// ended: still, so a window stops drawing frames until the next one comes.
TEST(PanZoom, StopsMovingWhileTheNextPictureIsAwaited) {
    SaverFolder saver;
    saver.WriteSettings();
    saver.WriteSequences({{QStringLiteral("S"),
                           QStringLiteral("Spin|4|1"),
                           {"a.bmp", "b.bmp"},
                           QStringLiteral("Motion=PanZoom\r\n")}},
                         QStringLiteral("4"));
    std::atomic<bool> released{false};
    const auto decoder = [&released](int index, QSize size, const DecodeStop &stop) {
        while (index == 1 && !released && !stop.IsStopped())
            QThread::msleep(2);
        QImage image(size / 2, QImage::Format_RGB32);
        image.fill(index == 0 ? Qt::red : Qt::blue);
        return image;
    };
    ShowPlayer player(ShowScript::Load(saver.Path()), FrameSize, 2, PictureFeed::Mode::Background, decoder);
    QDeadlineTimer deadline(30000);
    qint64 ms = 0;
    // The first picture comes in and stands (a change takes 1 s, then it stands 4 s).
    while (!(player.FrameAt(ms), player.IsMoving()) && !deadline.hasExpired()) {
        QThread::msleep(2);
        ms += 10;
    }
    player.FrameAt(ms + 2000);
    ASSERT_TRUE(player.IsStanding());
    EXPECT_TRUE(player.IsMoving()) << "standing with pan and zoom";
    player.PreloadNext();
    player.FrameAt(ms + 6000);
    EXPECT_TRUE(player.IsWaiting());
    EXPECT_FALSE(player.IsMoving()) << "nothing moves while the next picture is awaited";
    released = true;
    while (player.IsWaiting() && !deadline.hasExpired()) {
        QThread::msleep(2);
        player.FrameAt(ms + 6000);
    }
    EXPECT_TRUE(player.IsMoving()) << "the change to the next picture";
    EXPECT_FALSE(player.IsStanding());
}

TEST(PanZoom, AtItsEndsItIsTheStillPicture) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (int x = 0; x < 200; x += 7)
        for (int y = 0; y < 100; ++y)
            picture.setPixelColor(x, y, Qt::yellow);
    QImage still(QSize(240, 160), QImage::Format_RGB32);
    QImage moved(still.size(), QImage::Format_RGB32);
    {
        QPainter painter(&still);
        PaintStill(painter, still.size(), picture);
    }
    for (const double time : {0.0, 1.0, -0.5, 2.0}) {
        QPainter painter(&moved);
        PaintPanZoom(painter, moved.size(), picture, time, 1.0);
        painter.end();
        EXPECT_EQ(moved, still) << time;
    }
}

} // namespace
} // namespace zanto::test
