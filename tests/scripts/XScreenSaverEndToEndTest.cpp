// The saver installed by the real wizard on a fresh account and run by the xscreensaver daemon: the
// wizard with its shipped settings installs a saver, which writes the daemon's settings file from the
// daemon's defaults and starts the daemon, which nothing started; the daemon told to blank the virtual
// screen shows the saver's picture; the daemon's settings tool previews the saver in its window.
// With the Debian package installed (ZANTO_E2E_PACKAGE=1, as scripts/package-test.sh runs it), the
// same through /usr/bin/zantowiz and zanto-saver, mate-screensaver too, and the package's purge.
//
// Needs xscreensaver, xscreensaver-settings, xdotool, Xvfb and xauth; as root also useradd and runuser
// (the daemon runs no saver for root, so a throwaway user runs it). Skipped with the reason when one is
// missing. ZANTO_E2E_ENGINE names another program to run in place of the built engine (a stand-in for trying
// the daemon's side alone).
#include "SaverStore.h"
#include "SequenceFile.h"
#include "TestSupport.h"
#include "XScreenSaverSettings.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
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

// Skips the test unless the daemon and its tools are there; the home folder for the daemon's user.
#define SKIP_WITHOUT_THE_DAEMON()                                                                            \
    do {                                                                                                     \
        const QString why = MissingForTheDaemon();                                                           \
        if (!why.isEmpty())                                                                                  \
            GTEST_SKIP() << why.toStdString();                                                               \
    } while (false)

QString MissingForTheDaemon() {
    for (const char *tool : {"xscreensaver", "xscreensaver-command", "xscreensaver-settings", "Xvfb", "xauth",
                             "xdotool", "desktop-file-validate"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool) +
                   QStringLiteral(" is not installed (scripts/deps.sh installs it)");
    }
    if (geteuid() == 0 && (QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty() ||
                           QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty()))
        return QStringLiteral(
            "running as root without useradd and runuser: no ordinary user can run the daemon");
    if (!QFileInfo::exists(QStringLiteral(DAEMON_DEFAULTS_FILE)))
        return QStringLiteral("the daemon's defaults are not at " DAEMON_DEFAULTS_FILE);
    if (OpenTemporaryBase().isEmpty())
        return QStringLiteral("no temporary folder that another user may enter");
    return {};
}

// A home folder that the daemon's user may enter.
struct DaemonHome {
    QTemporaryDir dir{OpenTemporaryBase() + QStringLiteral("/zanto-xss-XXXXXX")};
    QString path = dir.path() + QLatin1Char('/');
    DaemonHome() {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }
};

void SaveMagenta(const QString &file) {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    ASSERT_TRUE(picture.save(file, "BMP"));
}

// Runs the end-to-end script for `wizard` with the extra environment; its output, printed too. The
// screen's picture is taken once it shows the saver's magenta.
QString RunEndToEnd(const QString &home, const QString &wizard, const QProcessEnvironment &extra) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZANTO_E2E_COLOUR"), QStringLiteral(SCREEN_COLOUR_BINARY " 255 0 255"));
    environment.insert(extra);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("/bin/bash"),
              {QStringLiteral(XSCREENSAVER_END_TO_END_SCRIPT), home, home + QStringLiteral("screen.png"),
               QStringLiteral(SCREENGRAB_BINARY), wizard});
    EXPECT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromUtf8(run.readAll());
    std::cout << output.toStdString() << std::flush;
    EXPECT_EQ(run.exitCode(), 0);
    return output;
}

double MagentaShare(const QString &shot) {
    const QImage screen(shot);
    if (screen.isNull())
        return 0;
    qint64 magenta = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            magenta += IsMagenta(screen.pixel(x, y));
    const double share = double(magenta) / (double(screen.width()) * screen.height());
    std::cout << "Share of the screen showing the saver's magenta picture: " << qRound(share * 100) << " %\n";
    return share;
}

// What the install did with the daemon that nothing started: started it and added its autostart entry.
void ExpectTheDaemonStarted(const QString &output) {
    EXPECT_TRUE(output.contains(QStringLiteral("\nthe daemon runs\n")))
        << "the install did not start the daemon";
    EXPECT_TRUE(output.contains(QStringLiteral("its autostart entry is valid: Exec=xscreensaver")))
        << "no valid autostart entry";
}

TEST(XScreenSaverEndToEnd, TheDaemonRunsTheRegisteredEngineAndItsPictureFillsTheScreen) {
    SKIP_WITHOUT_THE_DAEMON();
    DaemonHome homeDir;
    const QString home = homeDir.path;

    // The program folder as a user has it, shipped settings and translations included, with one saver
    // of one magenta picture; a fresh account: no ~/.xscreensaver, no autostart entry.
    const QString stage = qEnvironmentVariable("ZANTO_STAGE_DIR") + QLatin1Char('/');
    const QString program = home + QStringLiteral("program/");
    MakeFolder(program);
    for (const char *name : {"ZANTOWiz", "ZANTO.SCR", "ZANTOWiz.MSG", "ZANTOWiz.de.MSG", "ZANTOWiz.INI",
                             "ZANTOWiz.BMP", "ZANTO.HLP", "ZANTO.de.HLP"})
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
    SaveMagenta(PictureFolderIn(project) + QStringLiteral("magenta.bmp"));
    const QString settings = home + QStringLiteral(".xscreensaver");
    const QString engine = home + QStringLiteral(".local/share/ZANTOWiz/Windows/") + EngineFileName;

    // A German desktop: the wizard speaks German with nothing copied by hand.
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ZANTO_E2E_LANG"), QStringLiteral("de_DE.UTF-8"));
    const QString output = RunEndToEnd(home, program + QStringLiteral("ZANTOWiz"), extra);
    if (output.contains(QStringLiteral("SKIP:")))
        GTEST_SKIP() << output.toStdString();
    EXPECT_TRUE(
        output.contains(QStringLiteral("\tFertig!\\nxscreensaver zeigt jetzt den Schoner: Es lief nicht")))
        << "no German notice that the daemon was started";
    ExpectTheDaemonStarted(output);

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
    EXPECT_GT(MagentaShare(home + QStringLiteral("screen.png")), 0.5)
        << "the screen does not show the saver's picture; see " << home.toStdString() << "screen.png";
    if (HasFailure())
        homeDir.dir.setAutoRemove(false);
}

// Every file under `folder` with its bytes.
std::map<QString, QByteArray> FilesUnder(const QString &folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files[file] = ReadBytes(file);
    }
    return files;
}

TEST(PackageEndToEnd, TheInstalledPackageMakesASaverThatEveryHostShowsAndItsPurgeKeepsIt) {
    if (qEnvironmentVariable("ZANTO_E2E_PACKAGE") != QLatin1String("1"))
        GTEST_SKIP() << "runs where the package is installed, by scripts/package-test.sh";
    ASSERT_TRUE(QFileInfo(QStringLiteral("/usr/bin/zantowiz")).isExecutable())
        << "the package is not installed";
    SKIP_WITHOUT_THE_DAEMON();
    for (const char *tool : {"mate-screensaver", "mate-screensaver-command", "dbus-run-session", "gsettings"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool;
    DaemonHome homeDir;
    const QString home = homeDir.path;
    const QString pictures = home + QStringLiteral("Pictures/");
    MakeFolder(pictures);
    SaveMagenta(pictures + QStringLiteral("magenta.bmp"));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ZANTO_E2E_MAKE"), pictures);
    extra.insert(QStringLiteral("ZANTO_E2E_MATE"), QStringLiteral("1"));
    const QString output = RunEndToEnd(home, QStringLiteral("/usr/bin/zantowiz"), extra);

    // Made by the wizard in the user's own saver root, installed, and chosen in both hosts.
    const QString project = home + QStringLiteral(".local/share/zantowiz-program/Colours/");
    EXPECT_EQ(ReadBytes(PictureFolderIn(project) + QStringLiteral("magenta.bmp")),
              ReadBytes(pictures + QStringLiteral("magenta.bmp")));
    EXPECT_TRUE(
        output.contains(QStringLiteral("\tDone!\\nxscreensaver now shows the saver: it was not running")))
        << "the notice does not say that the daemon was started";
    EXPECT_TRUE(output.contains(QStringLiteral("\\nmate-screensaver now shows the saver.")));
    ExpectTheDaemonStarted(output);
    const QByteArray written = ReadBytes(home + QStringLiteral(".xscreensaver"));
    EXPECT_EQ(WithSaverSelected(written, "zanto-saver --root"), written) << written.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("forked \"zanto-saver --root\"")))
        << "the daemon did not start zanto-saver";
    const QString engine = home + QStringLiteral(".local/share/ZANTOWiz/Windows/") + EngineFileName;
    EXPECT_TRUE(output.contains(engine + QStringLiteral(" --root --window-id 0x")))
        << "zanto-saver did not run the installed saver in the settings tool's preview";
    EXPECT_GT(MagentaShare(home + QStringLiteral("screen.png")), 0.5)
        << "xscreensaver does not show the saver";
    EXPECT_TRUE(output.contains(QStringLiteral("'single'\n['screensavers-zanto-saver']")));
    EXPECT_TRUE(output.contains(QStringLiteral("mate-screensaver shows the saver")))
        << "mate-screensaver does not show the saver";

    // The purge takes every file of the package and leaves the user's savers as they were.
    QProcess list;
    list.start(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), QStringLiteral("zantowiz")});
    ASSERT_TRUE(list.waitForFinished(30000));
    QStringList packaged;
    for (const QString &entry : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (QFileInfo(entry).isFile() || QFileInfo(entry).isSymLink())
            packaged.append(entry);
    EXPECT_GT(packaged.size(), 20);
    const auto savers = FilesUnder(home + QStringLiteral(".local/share/"));
    QProcess purge;
    purge.setProcessChannelMode(QProcess::MergedChannels);
    purge.start(QStringLiteral("apt-get"), {QStringLiteral("purge"), QStringLiteral("-y"),
                                            QStringLiteral("-qq"), QStringLiteral("zantowiz")});
    ASSERT_TRUE(purge.waitForFinished(120000));
    EXPECT_EQ(purge.exitCode(), 0) << purge.readAll().toStdString();
    for (const QString &file : packaged)
        EXPECT_FALSE(QFileInfo::exists(file) || QFileInfo(file).isSymLink()) << file.toStdString();
    EXPECT_EQ(FilesUnder(home + QStringLiteral(".local/share/")), savers);
    if (HasFailure())
        homeDir.dir.setAutoRemove(false);
}
} // namespace
} // namespace zanto::test
