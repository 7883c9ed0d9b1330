// The order page of the real wizard on a real X server, driven by keyboard: a far picture of a big
// sequence put at a far place in three actions, and saved.
#include "SequencePagesScript.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// Picture 700 of 1,000 to place 300: its name typed in the list, Alt+P, 300 and Enter.
TEST(OrderProcessTest, PictureSevenHundredOfAThousandGoesToPlaceThreeHundredInThreeActionsUnderXvfb) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString stage = qEnvironmentVariable("ZANTO_STAGE_DIR");
    ASSERT_FALSE(stage.isEmpty());
    TempFolder work;
    const QString project = MakeBirdsProject(work);
    QStringList names;
    QString text = QStringLiteral("[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n[Birds]\r\nItems=1000\r\n"
                                  "Effect=Spin|6|1\r\n");
    // Only the pictures around the two places have files: the others show a blank thumbnail.
    for (int i = 1; i <= 1000; ++i) {
        names.append(
            QStringLiteral("Holiday photo number %1 of the summer.png").arg(i, 3, 10, QLatin1Char('0')));
        if (std::abs(i - 700) < 8 || std::abs(i - 300) < 8) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i % 360, 200, 220));
            ASSERT_TRUE(image.save(PictureFolderIn(project) + names.last(), "PNG"));
        }
        text += QStringLiteral("%1=%2\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(names.last());
    }
    WriteBytes(SequenceFileIn(project), text.toUtf8());

    RunSequencePagesScript(xvfbRun, QStringLiteral(ORDER_MOVE_TO_PLACE_SCRIPT), stage, {project}, work,
                           QStringLiteral("thousand-"), 120000);
    if (HasFatalFailure())
        return;

    Sequence saved;
    ASSERT_TRUE(ReadSequence(SequenceFileIn(project), QStringLiteral("Birds"), saved));
    names.insert(299, names.takeAt(699));
    EXPECT_EQ(saved.pictures, names);
}

} // namespace
} // namespace zanto::test
