// The order page of the real wizard on a real X server, driven by keyboard: a far picture of a big
// sequence put at a far place in three actions, and saved.
#include "SaverStore.h"
#include "SequenceFile.h"
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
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
    TempFolder userData;
    const QString project = work / QStringLiteral("Birds/");
    MakeFolder(PictureFolderIn(project));
    CreateSaverSettings(project + QStringLiteral("ZANTO.INI"));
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

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userData.Path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), userData / QStringLiteral("config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), userData.Path());
    environment.insert(QStringLiteral("HOME"), userData.Path());
    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                           QStringLiteral("-screen 0 1024x768x24"), QStringLiteral("sh"),
                           QStringLiteral(ORDER_MOVE_TO_PLACE_SCRIPT), QStringLiteral(SEQUENCE_PAGES_DRIVER),
                           stage + QStringLiteral("/ZANTOWiz"), project, work.Path()});
    const bool finished = script.waitForFinished(120000);
    const QString shots = qEnvironmentVariable("ZANTO_SHOT_DIR");
    if (!shots.isEmpty())
        for (const QString &shot : QDir(work.Path()).entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(work / shot, QDir(shots).filePath(QStringLiteral("thousand-") + shot));
    if (!finished) {
        script.kill();
        script.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << ReadBytes(work / QStringLiteral("events.log")).toStdString();
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    Sequence saved;
    ASSERT_TRUE(ReadSequence(SequenceFileIn(project), QStringLiteral("Birds"), saved));
    names.insert(299, names.takeAt(699));
    EXPECT_EQ(saved.pictures, names);
}

} // namespace
} // namespace zanto::test
