// The picture-open dialog's preview: decoded in a child process within the picture budget, waited
// for on a worker thread, with a placeholder meanwhile; a decoding no longer wanted is stopped and never
// shown.
#include "PicturePreview.h"
#include "PictureBombs.h"
#include "PictureConversion.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace zanto::test {
namespace {

QImage Plain(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool DecodingEnds(const PicturePreview &preview) {
    return QTest::qWaitFor([&] { return !preview.IsDecoding(); }, 10000);
}

QColor Middle(const PicturePreview &preview) {
    const QImage image = preview.pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(PicturePreviewTest, DecodesOffTheWindowThreadWithAPlaceholderMeanwhile) {
    TempFolder folder;
    ASSERT_TRUE(Plain({60, 30}, Qt::green).save(folder / QStringLiteral("wide.jpg"), "JPEG"));
    std::atomic<bool> onWindowThread{true};
    PicturePreview preview(nullptr, [&](const QString &path, QSize box, const DecodeStop &stop) {
        onWindowThread = QThread::currentThread() == qApp->thread();
        return ReadPicturePreview(path, box, stop).image;
    });
    preview.ShowFile(folder / QStringLiteral("wide.jpg"));
    EXPECT_TRUE(preview.IsDecoding());
    EXPECT_FALSE(preview.pixmap().isNull()) << "the placeholder shows";
    ASSERT_TRUE(DecodingEnds(preview));
    EXPECT_FALSE(onWindowThread);
    ASSERT_FALSE(preview.pixmap().isNull());
    EXPECT_GT(preview.pixmap().width(), preview.pixmap().height());
    EXPECT_LE(preview.pixmap().width(), preview.width());
    EXPECT_EQ(Middle(preview).green(), 255);

    // A folder, or nothing chosen, shows nothing.
    preview.ShowFile(folder.Path());
    EXPECT_FALSE(preview.IsDecoding());
    EXPECT_TRUE(preview.pixmap().isNull());
}

// The preview's own decoder: a child process of this program, which shows a picture and refuses
// every bomb, the icon that wraps one under any name among them.
TEST(PicturePreviewTest, PictureBombsShowNothing) {
    TempFolder folder;
    PicturePreview preview(nullptr);
    ASSERT_TRUE(Plain({60, 30}, Qt::green).save(folder / QStringLiteral("wide.jpg"), "JPEG"));
    preview.ShowFile(folder / QStringLiteral("wide.jpg"));
    ASSERT_TRUE(DecodingEnds(preview));
    ASSERT_FALSE(preview.pixmap().isNull());
    EXPECT_EQ(Middle(preview).green(), 255);

    std::vector<PictureBomb> bombs = PictureBombs();
    const std::vector<PictureBomb> icons = IconBombs();
    bombs.insert(bombs.end(), icons.begin(), icons.end());
    for (const PictureBomb &bomb : bombs) {
        SCOPED_TRACE(bomb.name.toStdString());
        WriteBytes(folder / bomb.name, bomb.bytes);
        preview.ShowFile(folder / bomb.name);
        ASSERT_TRUE(DecodingEnds(preview));
        EXPECT_TRUE(preview.pixmap().isNull());
    }
}

TEST(PicturePreviewTest, ADecodingNoLongerWantedIsStoppedAndDropped) {
    // The first file's decoding waits until it is told to stop, then gives its picture anyway.
    std::atomic<bool> firstStopped{false};
    std::atomic<int> firstStarted{0};
    const QString first = QStringLiteral("first");
    auto preview = std::make_unique<PicturePreview>(
        nullptr, [&](const QString &path, QSize box, const DecodeStop &stop) {
            if (path.endsWith(first)) {
                ++firstStarted;
                firstStopped = QTest::qWaitFor([&] { return stop.IsStopped(); }, 10000);
                return Plain(box, Qt::red);
            }
            return Plain(box, Qt::blue);
        });
    TempFolder folder;
    preview->ShowFile(folder / first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstStarted == 1; }, 10000));
    preview->ShowFile(folder / QStringLiteral("second"));
    ASSERT_TRUE(DecodingEnds(*preview));
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstStopped.load(); }, 10000));
    // Events the first decoding may still send come and go: the second picture stays.
    QTest::qWait(50);
    EXPECT_EQ(Middle(*preview), QColor(Qt::blue));

    // Closing the dialog stops the decoding under way.
    firstStopped = false;
    preview->ShowFile(folder / first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstStarted == 2; }, 10000));
    preview.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstStopped.load(); }, 10000));
}

} // namespace
} // namespace zanto::test
