// The sequence pages of the real wizard on a real X server, driven by keyboard: a sequence filled
// through the real picture dialog, reordered, saved and played.
#include "SequencePagesScript.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// "red", "green", "blue" or "mixed": the plain colour in the middle of a frame.
QString MiddleColour(const QImage &frame) {
    // One pixel decides: a 160x100 frame is sampled at (80, 50). A frame that could not be loaded
    // has no such pixel, so the invalid colour's zero components give "mixed", as do black and a
    // blend of two pictures caught halfway.
    const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
        return QStringLiteral("red");
    if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
        return QStringLiteral("green");
    if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
        return QStringLiteral("blue");
    return QStringLiteral("mixed");
}

TEST(SequencePagesProcessTest, ThreePicturesPickedReorderedSavedAndPlayedUnderXvfb) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString stage = qEnvironmentVariable("ZANTO_STAGE_DIR");
    ASSERT_FALSE(stage.isEmpty());

    // A project as the definition page leaves it after adding the sequence "Birds".
    TempFolder work;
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

    RunSequencePagesScript(xvfbRun, QStringLiteral(FILL_SEQUENCE_SCRIPT), stage, {project, pictures}, work,
                           QStringLiteral("sequence-pages-"), 120000);
    if (HasFatalFailure())
        return;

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

    RunSequencePagesScript(xvfbRun, QStringLiteral(MOVE_LAST_TO_FRONT_SCRIPT), stage, {project}, work,
                           QStringLiteral("three-hundred-"), 240000);
    if (HasFatalFailure())
        return;

    Sequence saved;
    ASSERT_TRUE(ReadSequence(SequenceFileIn(project), QStringLiteral("Birds"), saved));
    names.prepend(names.takeLast());
    EXPECT_EQ(saved.pictures, names);
}

} // namespace
} // namespace zanto::test
