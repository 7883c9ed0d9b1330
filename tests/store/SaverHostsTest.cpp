// Choosing the installed saver in every screen saver host: mate-screensaver's keys written through
// gsettings only when they read back as written, xscreensaver's entry naming the packaged command,
// and the daemon started with its autostart entry when nothing starts it. The hosts' programs are
// stand-ins that keep their state in files.
#include "SaverHosts.h"
#include "TestSupport.h"
#include "XScreenSaverSettings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// Runs ChooseSaverInHosts against a private home folder in which small shell scripts play
// gsettings, xscreensaver and its command tool. The constructor sets up one plain situation:
// xscreensaver is present with its daemon not running, and the packaged saver is available. Each
// test changes the scripts, files or program paths, calls Choose, and then compares the outcome of
// each host with what the scripts and the choice left on disk. The scripts share that disk state,
// so tests with several cases reset it before every case.
class HostChoiceTest : public ::testing::Test {
protected:
    TempFolder home;
    SaverHostFiles files;
    SaverHostPrograms programs;

    HostChoiceTest() {
        files.settingsFile = home / QStringLiteral(".xscreensaver");
        files.defaultsFile = home / QStringLiteral("XScreenSaver.defaults");
        // This file is what makes xscreensaver count as present. The tests without a host take its
        // path away again.
        WriteBytes(files.defaultsFile, "*programs: maze --root\n");
        programs.autostartFolder = home / QStringLiteral("config/autostart/");
        programs.systemAutostartFolder = home / QStringLiteral("xdg/autostart/");
        programs.systemSaver = QStringLiteral("/usr/libexec/xscreensaver/zanto-saver");
        // The daemon: not running; started, it notes that it was (whole, under its final name at once).
        programs.xscreensaver =
            Program(QStringLiteral("xscreensaver"), "echo \"$@\" > " + Q(home / "started.new") + " && mv " +
                                                        Q(home / "started.new") + " " + Q(home / "started"));
        // The exit status tells whether a daemon runs: 1 here for none, 0 in the tests where one
        // does.
        programs.daemonCommand = Program(QStringLiteral("xscreensaver-command"), "exit 1");
        // The keys start as the user's own choice, so a test can tell "left untouched" from
        // "written".
        SetMateKey("mode", "'random'");
        SetMateKey("themes", "@as []");
    }

    // Single quotes make the shell take blanks, double quotes and percent signs literally. The
    // path itself must not hold a single quote.
    QByteArray Q(const QString &path) const { return "'" + path.toUtf8() + "'"; }
    // Writes the body as a shell script in the test's bin folder and returns its full path. Using
    // a name again replaces the script, which is how a test changes a program's behaviour halfway.
    QString Program(const QString &name, const QByteArray &body) {
        const QString path = home / QStringLiteral("bin/") + name;
        MakeFolder(home / QStringLiteral("bin"));
        WriteBytes(path, "#!/bin/sh\n" + body + "\n");
        // The owner needs the execute right, or the script could not be started as a program.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // gsettings keeping mate-screensaver's keys in files; `setRule` may refuse or ignore a set.
    void UseMate(const QByteArray &setRule = {}) {
        programs.mateInstalled = true;
        const QByteArray keys = Q(home / "mate");
        // For "gsettings set org.mate.screensaver mode 'single'", $3 is the key and $4 the value,
        // so the text goes into the file mate/mode. The rule stands before that write: "exit 1"
        // refuses the set, "exit 0" reports success but stores nothing, and an empty rule lets it
        // through. Another schema than mate-screensaver's is refused outright.
        programs.gsettings =
            Program(QStringLiteral("gsettings"), "[ \"$2\" = org.mate.screensaver ] || exit 1\n"
                                                 "case $1 in\n"
                                                 "get) cat " +
                                                     keys +
                                                     "/\"$3\" ;;\n"
                                                     "set) " +
                                                     setRule + "\n printf '%s\\n' \"$4\" > " + keys +
                                                     "/\"$3\" ;;\n"
                                                     "*) exit 1 ;;\n"
                                                     "esac\n");
    }
    void SetMateKey(const char *key, const QByteArray &value) {
        // The line end is added because a real gsettings prints a value as a line; MateKey trims
        // it off again.
        WriteBytes(home / QStringLiteral("mate/") + QString::fromLatin1(key), value + "\n");
    }
    QByteArray MateKey(const char *key) const {
        return ReadBytes(home / QStringLiteral("mate/") + QString::fromLatin1(key)).trimmed();
    }
    // The program is started in the background, so its marker file may appear only after Choose
    // has returned. This looks every 20 ms for up to ten seconds and returns as soon as the file
    // is there.
    bool DaemonStarted() const {
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(home / QStringLiteral("started")) && !deadline.hasExpired())
            QThread::msleep(20);
        return QFileInfo::exists(home / QStringLiteral("started"));
    }
    SaverHostOutcomes Choose() {
        return ChooseSaverInHosts(files, programs, home / QStringLiteral("W/ZANTO.SCR"));
    }
};

TEST_F(HostChoiceTest, MateShowsThePackagedSaverOnlyWhenItsKeysReadBackAsWritten) {
    // The third and fourth cases differ only in what the set reports. With "exit 0" the write
    // seems to succeed, and only reading the key back shows the old value. In the last case the
    // themes are stored and the mode is refused, so the themes have to be written a second time to
    // restore "@as []".
    const struct {
        const char *what;
        QByteArray setRule;
        bool package;
        HostOutcome outcome;
        QByteArray mode, themes;
    } cases[] = {
        {"written", {}, true, HostOutcome::Shows, "'single'", "['screensavers-zanto-saver']"},
        {"no package: it cannot run the saver", {}, false, HostOutcome::NeedsPackage, "'random'", "@as []"},
        {"the keys cannot be written", "exit 1", true, HostOutcome::LeftUntouched, "'random'", "@as []"},
        {"a write that does not stay (no settings service)", "exit 0", true, HostOutcome::LeftUntouched,
         "'random'", "@as []"},
        {"the mode refused: the themes are put back", "[ \"$3\" = mode ] && exit 1", true,
         HostOutcome::LeftUntouched, "'random'", "@as []"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves the saver selected. Without this reset, later cases would start
        // from its keys instead of the user's.
        SetMateKey("mode", "'random'");
        SetMateKey("themes", "@as []");
        UseMate(c.setRule);
        // An empty path stands for the package not being installed.
        programs.systemSaver =
            c.package ? QStringLiteral("/usr/libexec/xscreensaver/zanto-saver") : QString();
        EXPECT_EQ(Choose().mate, c.outcome);
        EXPECT_EQ(MateKey("mode"), c.mode);
        EXPECT_EQ(MateKey("themes"), c.themes);
    }
    // A gsettings that cannot read the keys: nothing is written.
    programs.gsettings = Program(QStringLiteral("gsettings"), "exit 1");
    // MATE is still marked as installed here, so a failing gsettings gives LeftUntouched. Only the
    // cleared flag below turns the outcome into NotFound.
    EXPECT_EQ(Choose().mate, HostOutcome::LeftUntouched);
    programs.mateInstalled = false;
    EXPECT_EQ(Choose().mate, HostOutcome::NotFound);
}

TEST_F(HostChoiceTest, TheDaemonThatNothingStartsIsStartedAndAddedToTheSession) {
    EXPECT_EQ(Choose().xscreensaver, HostOutcome::Started);
    EXPECT_TRUE(DaemonStarted());
    // The script writes down its arguments, so this is the exact command line the daemon was
    // given.
    EXPECT_EQ(ReadBytes(home / QStringLiteral("started")).trimmed(), "--no-splash");
    const QString entry = programs.autostartFolder + QStringLiteral("xscreensaver.desktop");
    // The line breaks on both sides make this match the whole line, not the beginning of a longer
    // command.
    EXPECT_TRUE(ReadBytes(entry).contains("\nExec=xscreensaver --no-splash\n"));
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is an optional tool; where it is not installed, this check is skipped.
    if (!validate.isEmpty()) {
        EXPECT_EQ(QProcess::execute(validate, {entry}), 0) << "the autostart entry is not valid";
    }
    // The packaged command is the daemon's saver: a plain name on its path, listed as installed.
    const QByteArray settings = ReadBytes(files.settingsFile);
    // Selecting a saver that is already selected changes nothing. Equal bytes therefore show that
    // the file names this command, without repeating the file's format here.
    EXPECT_EQ(WithSaverSelected(settings, "zanto-saver --root"), settings) << settings.toStdString();
    EXPECT_FALSE(settings.contains("ZANTO.SCR"));
}

// Each case gives one reason not to start a daemon. The first three still count as Shows, since a
// daemon runs or will run with the session; a settings file that cannot be understood gives
// LeftUntouched, and then no daemon is started either.
TEST_F(HostChoiceTest, ADaemonThatRunsOrStartsWithTheSessionIsLeftAsItIs) {
    const QString entry = QStringLiteral("xscreensaver.desktop");
    const struct {
        const char *what;
        std::function<void()> arrange;
        HostOutcome outcome;
    } cases[] = {
        {"it runs",
         [&] { programs.daemonCommand = Program(QStringLiteral("xscreensaver-command"), "exit 0"); },
         HostOutcome::Shows},
        {"the system starts it",
         [&] { WriteBytes(programs.systemAutostartFolder + entry, "[Desktop Entry]\nExec=xscreensaver\n"); },
         HostOutcome::Shows},
        {"the user's own entry starts it",
         [&] {
             WriteBytes(programs.autostartFolder + entry, "[Desktop Entry]\nExec=xscreensaver -nosplash\n");
         },
         HostOutcome::Shows},
        {"xscreensaver's file cannot be read with certainty",
         [&] { WriteBytes(files.settingsFile, "programs: \\\n  maze --root \\n\\"); },
         HostOutcome::LeftUntouched},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins with no autostart entries, no settings file and no running daemon, so
        // only its own arrangement can explain the outcome.
        QFile::remove(programs.autostartFolder + entry);
        QFile::remove(programs.systemAutostartFolder + entry);
        QFile::remove(files.settingsFile);
        programs.daemonCommand = Program(QStringLiteral("xscreensaver-command"), "exit 1");
        c.arrange();
        // Read after the arrangement and before the choice, so the comparison below shows that the
        // user's own entry was not rewritten.
        const QByteArray userEntry = ReadBytes(programs.autostartFolder + entry);
        EXPECT_EQ(Choose().xscreensaver, c.outcome);
        EXPECT_FALSE(QFileInfo::exists(home / QStringLiteral("started"))) << "started a second daemon";
        EXPECT_EQ(ReadBytes(programs.autostartFolder + entry), userEntry);
    }
    // A user's entry that turns it off counts as not starting: the install asked for a saver shown.
    QFile::remove(files.settingsFile);
    WriteBytes(programs.autostartFolder + entry, "[Desktop Entry]\nExec=xscreensaver\nHidden=true\n");
    EXPECT_EQ(Choose().xscreensaver, HostOutcome::Started);
    EXPECT_TRUE(DaemonStarted());
}

TEST_F(HostChoiceTest, WithoutThePackageTheDaemonRunsTheInstalledEngineAndNoHostIsNotFound) {
    // Without the packaged command, the settings name the engine at the path that Choose passes
    // in. DaemonCommandFor builds the expected command from that same path.
    programs.systemSaver.clear();
    programs.daemonCommand = Program(QStringLiteral("xscreensaver-command"), "exit 0");
    EXPECT_EQ(Choose().xscreensaver, HostOutcome::Shows);
    const QByteArray settings = ReadBytes(files.settingsFile);
    const QByteArray engine = DaemonCommandFor(home / QStringLiteral("W/ZANTO.SCR"));
    EXPECT_EQ(WithSaverSelected(settings, engine), settings);

    // xscreensaver counts as missing only when neither the user's settings nor the defaults are
    // there. The choice above has just written the settings, so both have to go.
    QFile::remove(files.settingsFile);
    files.defaultsFile.clear();
    const SaverHostOutcomes none = Choose();
    EXPECT_EQ(none.xscreensaver, HostOutcome::NotFound);
    EXPECT_EQ(none.mate, HostOutcome::NotFound);
    EXPECT_EQ(none.idle, HostOutcome::NotFound) << "no idle mode beside the wizard";
}

TEST_F(HostChoiceTest, WithoutAnyHostTheIdleModeIsStartedAndStartsWithTheSession) {
    QFile::remove(files.defaultsFile);
    files.defaultsFile.clear();
    const QString entry = programs.autostartFolder + QLatin1String(IdleAutostartName);
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const struct {
        const char *name;
        // The second name holds all the awkward characters. Each quote in it becomes two
        // backslashes and a quote, and 100% becomes 100%%; the final quote closes the whole
        // command.
        QByteArray exec; // after the folder
        bool tryExec;
    } cases[] = {
        {"zanto-idle", "zanto-idle", true},
        // A blank, a quote and a percent sign: quoted, escaped and doubled as entries require.
        {"zanto idle \"100%\"", "zanto idle \\\\\"100%%\\\\\"\"", false},
    };
    for (const auto &c : cases) {
        // Takes away the marker of the case before, which would otherwise pass for a start of this
        // one.
        QFile::remove(home / QStringLiteral("started"));
        programs.idleWatcher = Program(QString::fromUtf8(c.name), "echo idle > " + Q(home / "started"));
        EXPECT_EQ(Choose().idle, HostOutcome::Started) << c.name;
        EXPECT_TRUE(DaemonStarted()) << c.name;
        EXPECT_EQ(ReadBytes(home / QStringLiteral("started")).trimmed(), "idle");
        const QByteArray text = ReadBytes(entry);
        const QByteArray folder = (home / QStringLiteral("bin/")).toUtf8();
        // The folder comes in front of the name in both cases. In the quoted case the opening
        // quote has to stand before the folder, so it is added here while the closing one is part
        // of the table.
        const QByteArray exec = c.tryExec ? folder + c.exec : "\"" + folder + c.exec;
        EXPECT_TRUE(text.contains("\nExec=" + exec + "\n")) << text.toStdString();
        EXPECT_EQ(text.contains("\nTryExec=" + exec + "\n"), c.tryExec) << text.toStdString();
        if (!validate.isEmpty()) {
            EXPECT_EQ(QProcess::execute(validate, {entry}), 0)
                << "the autostart entry is not valid: " << c.name;
        }
    }
    // Where a host shows the saver, the idle mode is not started.
    QFile::remove(entry);
    UseMate();
    // MATE is now installed but lacks the package, which by itself gives NeedsPackage. That the
    // host exists is enough to keep the idle mode off.
    programs.systemSaver.clear();
    EXPECT_EQ(Choose().idle, HostOutcome::NotFound);
    EXPECT_FALSE(QFileInfo::exists(entry));
}

} // namespace
} // namespace zanto::test
