// The sequence pages of the real wizard on a real X server, driven by keyboard: a sequence filled
// through the real picture dialog, reordered, saved and played.
#include "SaverStore.h"
#include "SequenceFile.h"
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// "red", "green", "blue" or "mixed": the plain colour in the middle of a frame.
QString MiddleColour(const QImage &frame) {
    const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
        return QStringLiteral("red");
    if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
        return QStringLiteral("green");
    if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
        return QStringLiteral("blue");
    return QStringLiteral("mixed");
}

// The saver project "Birds" in `work`, with its picture folder and settings.
QString MakeBirdsProject(const TempFolder &work) {
    const QString project = work / QStringLiteral("Birds/");
    MakeFolder(PictureFolderIn(project));
    CreateSaverSettings(project + QStringLiteral("ZANTO.INI"));
    return project;
}

TEST(SequencePagesProcessTest, ThreePicturesPickedReorderedSavedAndPlayedUnderXvfb) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString stage = qEnvironmentVariable("ZANTO_STAGE_DIR");
    ASSERT_FALSE(stage.isEmpty());

    // A project as the definition page leaves it after adding the sequence "Birds".
    TempFolder work;
    TempFolder userData;
    const QString project = MakeBirdsProject(work);
    ASSERT_TRUE(QFile::copy(stage + QStringLiteral("/ZANTO.SCR"), project + QStringLiteral("ZANTO.SCR")));
    QFile::setPermissions(project + QStringLiteral("ZANTO.SCR"),
                          QFile::permissions(project + QStringLiteral("ZANTO.SCR")) | QFile::ExeOwner);
    WriteBytes(SequenceFileIn(project),
               "[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n[Birds]\r\nEffect=Spin|6|1\r\n");
    const QString pictures = work / QStringLiteral("My pictures");
    const std::pair<const char *, QColor> colours[] = {
        {"red.bmp", QColor(255, 0, 0)}, {"green.bmp", QColor(0, 255, 0)}, {"blue.bmp", QColor(0, 0, 255)}};
    MakeFolder(pictures);
    for (const auto &[name, colour] : colours) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(pictures + QLatin1Char('/') + QString::fromLatin1(name), "BMP"));
    }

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
                           QStringLiteral(FILL_SEQUENCE_SCRIPT), QStringLiteral(SEQUENCE_PAGES_DRIVER),
                           stage + QStringLiteral("/ZANTOWiz"), project, pictures, work.Path()});
    const bool finished = script.waitForFinished(120000);
    // Screenshots for a person to look at, when asked for.
    const QString shots = qEnvironmentVariable("ZANTO_SHOT_DIR");
    if (!shots.isEmpty())
        for (const QString &shot : QDir(work.Path()).entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(work / shot, QDir(shots).filePath(QStringLiteral("sequence-pages-") + shot));
    if (!finished) {
        script.kill();
        script.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << "the script hung; the pages showed:\n"
                          << ReadBytes(work / QStringLiteral("events.log")).toStdString();
    ASSERT_EQ(script.exitCode(), 0)
        << "3: a window never showed; 4: the pages ended early; 5: they did not end\n"
        << script.readAllStandardError().toStdString();

    // The pictures were copied into the project whole, and the sequence names them in the new order.
    for (const auto &[name, colour] : colours)
        EXPECT_EQ(ReadBytes(PictureFolderIn(project) + QString::fromLatin1(name)),
                  ReadBytes(pictures + QLatin1Char('/') + QString::fromLatin1(name)))
            << name;
    Sequence saved;
    ASSERT_TRUE(ReadSequence(SequenceFileIn(project), QStringLiteral("Birds"), saved));
    EXPECT_EQ(saved.pictures, QStringList({"red.bmp", "blue.bmp", "green.bmp"}));
    EXPECT_EQ(ReadSaverSettings(SequenceFileIn(project)).speedValue, 1);
    EXPECT_EQ(saved.effect, QStringLiteral("Spin|6|1"));

    // The saver shows them in that order: each stands in turn at the fast speed.
    const QString frames = work / QStringLiteral("frames");
    QProcess render;
    render.setWorkingDirectory(project);
    render.start(project + QStringLiteral("ZANTO.SCR"),
                 {QStringLiteral("--render"), frames, QStringLiteral("--frames"), QStringLiteral("30"),
                  QStringLiteral("--size"), QStringLiteral("160x100"), QStringLiteral("--fps"),
                  QStringLiteral("4")});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    QStringList shown;
    for (int n : {9, 19, 29})
        shown << MiddleColour(
            QImage(frames + QStringLiteral("/frame-%1.png").arg(n, 5, 10, QLatin1Char('0'))));
    EXPECT_EQ(shown, QStringList({"red", "blue", "green"}));
}

// A sequence of 300 pictures: the last one to the front in two actions (End, Ctrl+Home), saved.
TEST(SequencePagesProcessTest, TheLastOfThreeHundredPicturesGoesFirstInTwoActionsUnderXvfb) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString stage = qEnvironmentVariable("ZANTO_STAGE_DIR");
    ASSERT_FALSE(stage.isEmpty());
    TempFolder work;
    TempFolder userData;
    const QString project = MakeBirdsProject(work);
    QStringList names;
    QString text = QStringLiteral("[INDEX]\r\nItems=1\r\n01=Birds\r\nSpeed=30\r\n[Birds]\r\nItems=300\r\n"
                                  "Effect=Spin|6|1\r\n");
    for (int i = 1; i <= 300; ++i) {
        names.append(
            QStringLiteral("Holiday photo number %1 of the summer.png").arg(i, 3, 10, QLatin1Char('0')));
        QImage image(64, i % 3 == 0 ? 80 : 48, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i % 360, 200, 220));
        ASSERT_TRUE(image.save(PictureFolderIn(project) + names.last(), "PNG"));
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
                           QStringLiteral(MOVE_LAST_TO_FRONT_SCRIPT), QStringLiteral(SEQUENCE_PAGES_DRIVER),
                           stage + QStringLiteral("/ZANTOWiz"), project, work.Path()});
    const bool finished = script.waitForFinished(240000);
    const QString shots = qEnvironmentVariable("ZANTO_SHOT_DIR");
    if (!shots.isEmpty())
        for (const QString &shot : QDir(work.Path()).entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(work / shot, QDir(shots).filePath(QStringLiteral("three-hundred-") + shot));
    if (!finished) {
        script.kill();
        script.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << ReadBytes(work / QStringLiteral("events.log")).toStdString();
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    Sequence saved;
    ASSERT_TRUE(ReadSequence(SequenceFileIn(project), QStringLiteral("Birds"), saved));
    names.prepend(names.takeLast());
    EXPECT_EQ(saved.pictures, names);
}

} // namespace
} // namespace zanto::test
