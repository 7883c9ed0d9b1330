// The installed saver as the xscreensaver daemon runs it: a Windows folder laid out as an install
// leaves it, the daemon's settings file registered as an activated install does, the daemon started on
// a virtual screen and told to blank it, and a picture of the screen showing the saver's bitmap.
//
// Needs xscreensaver, xvfb-run and xauth; as root also useradd and runuser (the daemon runs no saver
// for root, so a throwaway user runs it). Skipped with the reason when one is missing.
// ZANTO_E2E_ENGINE names another program to run in place of the built engine (a stand-in for
// trying the daemon's side alone).
#include "SaverStore.h"
#include "SequenceFile.h"
#include "TestSupport.h"
#include "XScreenSaverSettings.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

namespace zanto::test {
namespace {

// The daemon's user must reach its home: a base folder that others may pass through.
QString OpenTemporaryBase() {
    for (const QString &base : {QDir::tempPath(), QStringLiteral("/var/tmp")}) {
        if (QFileInfo(base).permission(QFileDevice::ExeOther))
            return base;
    }
    return {};
}

bool IsMagenta(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) > 200;
}

TEST(XScreenSaverEndToEnd, TheDaemonRunsTheRegisteredEngineAndItsPictureFillsTheScreen) {
    for (const char *tool : {"xscreensaver", "xscreensaver-command", "xvfb-run", "xauth"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    }
    if (geteuid() == 0 && (QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty() ||
                           QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()))
        GTEST_SKIP() << "running as root without useradd and runuser: no ordinary user can run the daemon";
    const QString base = OpenTemporaryBase();
    if (base.isEmpty())
        GTEST_SKIP() << "no temporary folder that another user may enter";

    QTemporaryDir homeDir(base + QStringLiteral("/zanto-xss-XXXXXX"));
    ASSERT_TRUE(homeDir.isValid());
    const QString home = homeDir.path() + QLatin1Char('/');
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup);

    // The Windows folder as an install into it leaves it: the engine, its settings, one magenta picture.
    const QString winDir = home + QStringLiteral(".local/share/ZANTOWiz/Windows/");
    const QString engine = winDir + EngineFileName;
    MakeFolder(PictureFolderIn(winDir));
    const QString engineSource =
        qEnvironmentVariable("ZANTO_E2E_ENGINE", qEnvironmentVariable("ZANTO_STAGE_DIR") + "/ZANTO.SCR");
    ASSERT_TRUE(QFile::copy(engineSource, engine)) << engineSource.toStdString();
    QFile::setPermissions(engine,
                          QFile::permissions(engine) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    CreateSaverSettings(winDir + SaverSettingsFileName);
    const QString sequences = SequenceFileIn(winDir);
    CreateSequenceFile(sequences);
    AddSequence(sequences, {QStringLiteral("Magenta")}, QStringLiteral("bad name"));
    SaveSequence(sequences, QStringLiteral("Magenta"), {QStringLiteral("magenta.bmp")}, Method::Spin,
                 Speed::Slow);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    ASSERT_TRUE(picture.save(PictureFolderIn(winDir) + QStringLiteral("magenta.bmp"), "BMP"));

    // The daemon's settings as a user has them, then registered as an activated install does.
    const QString settings = home + QStringLiteral(".xscreensaver");
    WriteBytes(settings, "# XScreenSaver Preferences File\n"
                         "timeout:\t0:10:00\n"
                         "mode:\t\trandom\n"
                         "selected:\t-1\n\n"
                         "programs:\t\t\t\t\t\t\t\t      \\\n"
                         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                         "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
                         "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n\n\n"
                         "pointerHysteresis:  10\n");
    ASSERT_EQ(RegisterWithSaverDaemon(settings, engine), DaemonRegistration::Registered);

    const QString shot = home + QStringLiteral("screen.png");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/bin/bash"), {QStringLiteral(XSCREENSAVER_END_TO_END_SCRIPT), home, shot,
                                            QStringLiteral(SCREENGRAB_BINARY), QStringLiteral("8")});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromUtf8(run.readAll());
    std::cout << output.toStdString() << std::flush;
    if (run.exitCode() == 2)
        GTEST_SKIP() << output.toStdString();
    ASSERT_EQ(run.exitCode(), 0);

    // The daemon started the registered entry: the engine, quoted, with "--root".
    EXPECT_TRUE(output.contains(QStringLiteral("forked \"") + QString::fromUtf8(DaemonCommandFor(engine)) +
                                QLatin1Char('"')))
        << "the daemon did not start the registered engine";
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    qint64 magenta = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            magenta += IsMagenta(screen.pixel(x, y));
    const double share = double(magenta) / (double(screen.width()) * screen.height());
    std::cout << "Share of the screen showing the saver's magenta picture: " << qRound(share * 100) << " %\n";
    EXPECT_GT(share, 0.5) << "the screen does not show the saver's picture; see " << shot.toStdString();
    if (HasFailure())
        homeDir.setAutoRemove(false);
}

} // namespace
} // namespace zanto::test
