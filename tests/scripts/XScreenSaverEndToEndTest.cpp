// The saver installed by the real wizard on a fresh account and run by the xscreensaver daemon: the
// wizard with its shipped settings installs a saver, which writes the daemon's settings file from the
// daemon's defaults; the daemon started on a virtual screen and told to blank it shows the saver's
// picture; the daemon's settings tool previews the saver in its window.
//
// Needs xscreensaver, xscreensaver-settings, xdotool, xvfb-run and xauth; as root also useradd and runuser
// (the daemon runs no saver for root, so a throwaway user runs it). Skipped with the reason when one is
// missing. ZANTO_E2E_ENGINE names another program to run in place of the built engine (a stand-in for trying
// the daemon's side alone).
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
    for (const char *tool :
         {"xscreensaver", "xscreensaver-command", "xscreensaver-settings", "xvfb-run", "xauth", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    }
    if (geteuid() == 0 && (QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty() ||
                           QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()))
        GTEST_SKIP() << "running as root without useradd and runuser: no ordinary user can run the daemon";
    if (!QFileInfo::exists(QStringLiteral(DAEMON_DEFAULTS_FILE)))
        GTEST_SKIP() << "the daemon's defaults are not at " DAEMON_DEFAULTS_FILE;
    const QString base = OpenTemporaryBase();
    if (base.isEmpty())
        GTEST_SKIP() << "no temporary folder that another user may enter";

    QTemporaryDir homeDir(base + QStringLiteral("/zanto-xss-XXXXXX"));
    ASSERT_TRUE(homeDir.isValid());
    const QString home = homeDir.path() + QLatin1Char('/');
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup);

    // The program folder as a user has it, shipped settings included, with one saver of one magenta
    // picture; a fresh account: no ~/.xscreensaver.
    const QString stage = qEnvironmentVariable("ZANTO_STAGE_DIR") + QLatin1Char('/');
    const QString program = home + QStringLiteral("program/");
    MakeFolder(program);
    for (const char *name :
         {"ZANTOWiz", "ZANTO.SCR", "ZANTOWiz.MSG", "ZANTOWiz.INI", "ZANTOWiz.BMP", "ZANTO.HLP"})
        ASSERT_TRUE(QFile::copy(stage + QLatin1String(name), program + QLatin1String(name))) << name;
    const QString project = program + QStringLiteral("Magenta/");
    MakeFolder(PictureFolderIn(project));
    const QString engineSource =
        qEnvironmentVariable("ZANTO_E2E_ENGINE", stage + QStringLiteral("ZANTO.SCR"));
    ASSERT_TRUE(QFile::copy(engineSource, project + EngineFileName)) << engineSource.toStdString();
    CreateSaverSettings(project + SaverSettingsFileName);
    const QString sequences = SequenceFileIn(project);
    CreateSequenceFile(sequences);
    AddSequence(sequences, {QStringLiteral("Magenta")}, QStringLiteral("bad name"));
    SaveSequence(sequences, QStringLiteral("Magenta"), {QStringLiteral("magenta.bmp")}, Method::Spin,
                 Speed::Slow);
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    ASSERT_TRUE(picture.save(PictureFolderIn(project) + QStringLiteral("magenta.bmp"), "BMP"));
    const QString settings = home + QStringLiteral(".xscreensaver");
    const QString engine = home + QStringLiteral(".local/share/ZANTOWiz/Windows/") + EngineFileName;

    const QString shot = home + QStringLiteral("screen.png");
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/bin/bash"),
              {QStringLiteral(XSCREENSAVER_END_TO_END_SCRIPT), home, shot, QStringLiteral(SCREENGRAB_BINARY),
               program + QStringLiteral("ZANTOWiz"), QStringLiteral("8")});
    ASSERT_TRUE(run.waitForFinished(180000));
    const QString output = QString::fromUtf8(run.readAll());
    std::cout << output.toStdString() << std::flush;
    if (run.exitCode() == 2)
        GTEST_SKIP() << output.toStdString();
    ASSERT_EQ(run.exitCode(), 0);

    // The install wrote the daemon's file from its defaults: every default saver listed, ours chosen.
    const QByteArray written = ReadBytes(settings);
    const QByteArray command = DaemonCommandFor(engine);
    EXPECT_EQ(WithSaverSelected(written, command), written) << "our saver is not the chosen one:\n"
                                                            << written.toStdString();
    const QByteArray defaults = ReadBytes(QStringLiteral(DAEMON_DEFAULTS_FILE));
    for (const QByteArray &line : defaults.mid(defaults.indexOf("*programs:")).split('\n')) {
        if (line.contains("--root")) {
            EXPECT_TRUE(written.contains(line)) << "a default saver is missing: " << line.toStdString();
        }
        if (!line.endsWith('\\'))
            break;
    }

    // The daemon started the registered entry.
    EXPECT_TRUE(output.contains(QStringLiteral("forked \"") + QString::fromUtf8(command) + QLatin1Char('"')))
        << "the daemon did not start the registered engine";
    // The settings tool took the saver for installed and previewed it in its window.
    EXPECT_FALSE(output.contains(QStringLiteral("unknown switch")));
    EXPECT_TRUE(output.contains(engine + QStringLiteral(" --root --window-id 0x")))
        << "no engine drew into the settings tool's preview";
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
