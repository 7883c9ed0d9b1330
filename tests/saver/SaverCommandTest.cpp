// zanto-saver, started as a screen saver host starts it: with an installed saver it runs that
// saver's engine in its place with the arguments and window it was given; with none, or with one
// that cannot run, it draws a black screen with one line and ends at once on SIGTERM.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// Tests that start the real zanto-saver binary as a child process and judge it by exit code,
// output and, on a virtual X server, a picture of the screen. SaverHome supplies the private home
// folder and environment that decide which engine is found; the tests then adjust DISPLAY or
// XSCREENSAVER_WINDOW in a copy where needed. The black screen test hands over to a shell script,
// which starts the saver, waits for its message, grabs the screen, sends SIGTERM and reports the
// result as a line to parse. The other two run the binary directly without a display.
constexpr char NoSaverLine[] =
    "No screen saver has been installed yet: make one with the ZANTO Wizard (zantowiz) and install it.";

// A home folder whose Windows folder's System.ini names `engine` (nothing when empty).
class SaverHome {
public:
    // The folder lies under the "data" folder that Environment() sets as XDG_DATA_HOME, so the two
    // must change together. With an empty `engine` the Windows folder still exists, only without a
    // System.ini.
    explicit SaverHome(const QByteArray &engine) {
        windows_ = home_ / QStringLiteral("data/ZANTOWiz/Windows/");
        MakeFolder(windows_);
        if (!engine.isEmpty())
            WriteBytes(windows_ + QStringLiteral("System.ini"), "[boot]\r\nSCRNSAVE.EXE=" + engine + "\r\n");
    }
    QString Windows() const { return windows_; }
    QString Path() const { return home_.Path(); }
    // The messages are compared as English text, so LANG is fixed and LANGUAGE removed.
    // QT_QPA_PLATFORM is dropped so that a value set for the test run, such as offscreen, does not
    // reach the saver; the script sets it for the grabber alone.
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.Path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_ / QStringLiteral("data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ / QStringLiteral("config"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return environment;
    }

private:
    TempFolder home_;
    QString windows_;
};

// On a screen of its own: zanto-saver --root, a picture of the screen once its line is drawn, then
// SIGTERM; prints "ended <code> after <ms> ms".
const char *const BlackScreenRun = R"(
saver=$1 grab=$2 work=$3
"$saver" --root 2> "$work/err" &
pid=$!
for _ in $(seq 100); do grep -q . "$work/err" && grep -q "ZANTO Wizard" "$work/err" && break; sleep 0.1; done
QT_QPA_PLATFORM=xcb "$grab" "$work/screen.png"
start=$(date +%s%N)
kill -TERM "$pid"
wait "$pid"
code=$?
echo "ended $code after $((($(date +%s%N) - start) / 1000000)) ms"
)";

TEST(SaverCommand, WithoutARunnableSaverItShowsHowToMakeOneAndEndsAtOnce) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    TempFolder files;
    const QString damaged = files / QStringLiteral("damaged.SCR");
    WriteBytes(damaged, QByteArray(4096, '\x7f'));
    // Executable on purpose: the start must fail on the contents, not on the permissions. The
    // plain.SCR case is the reverse, a valid script without the executable bit.
    QFile::setPermissions(damaged, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString unrunnable = files / QStringLiteral("plain.SCR");
    WriteBytes(unrunnable, "#!/bin/sh\nexit 0\n"); // not executable
    const struct {
        const char *what;
        QByteArray engine;
    } cases[] = {
        {"no saver installed", {}},
        {"the saver's engine is missing", (files / QStringLiteral("gone/ZANTO.SCR")).toUtf8()},
        {"a damaged engine", damaged.toUtf8()},
        {"an engine that may not run", unrunnable.toUtf8()},
        {"a folder in its place", files.Path().toUtf8()},
        {"a relative name", "ZANTO.SCR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SaverHome home(c.engine);
        WriteBytes(home.Path() + QStringLiteral("/run.sh"), BlackScreenRun);
        QProcess run;
        run.setProcessEnvironment(home.Environment());
        // The server options after -s must stay one argument. The last three become $1, $2 and $3
        // of the script, so its error log and picture land in this case's home folder.
        run.start(xvfbRun,
                  {QStringLiteral("-s"), QStringLiteral("-screen 0 640x480x24"), QStringLiteral("sh"),
                   home.Path() + QStringLiteral("/run.sh"), QStringLiteral(ZANTO_SAVER_BINARY),
                   QStringLiteral(SCREENGRAB_BINARY), home.Path()});
        // Leaves room for the script's own wait for the message, up to 100 rounds of 0.1 s.
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString output = QString::fromUtf8(run.readAllStandardOutput());
        // Code 0 shows that the saver handled SIGTERM itself; a process killed by the signal would
        // make the shell report 128 + 15 = 143.
        EXPECT_TRUE(output.contains(QStringLiteral("ended 0 after "))) << output.toStdString();
        // From "ended 0 after 42 ms" the first section leaves "42 ms" and the second "42". Without
        // such a line toInt() gives 0, which passes the time limit, so the check above has to
        // catch that.
        const int ms = output.section(QStringLiteral("after "), 1).section(QLatin1Char(' '), 0, 0).toInt();
        EXPECT_LT(ms, 1000) << "SIGTERM did not end it at once";
        const QByteArray said = ReadBytes(home.Path() + QStringLiteral("/err"));
        EXPECT_TRUE(said.contains(NoSaverLine)) << said.toStdString();
        const QImage screen(home.Path() + QStringLiteral("/screen.png"));
        ASSERT_FALSE(screen.isNull());
        // Greys from 16 to 128, such as the smoothed edges of letters, count as neither.
        int black = 0, light = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const int grey = qGray(screen.pixel(x, y));
                black += grey < 16;
                light += grey > 128;
            }
        const int all = screen.width() * screen.height();
        // On the 640x480 screen this asks for more than 276480 of 307200 black pixels, which
        // leaves room for the text.
        EXPECT_GT(black, all * 9 / 10) << "not a black screen";
        EXPECT_GT(light, 100) << "no line on it";
    }
}

TEST(SaverCommand, RunsTheInstalledSaverInItsPlaceWithItsArgumentsAndWindow) {
    TempFolder files;
    // The space in the folder name shows that the path from System.ini is taken whole.
    const QString engine = files / QStringLiteral("Saver folder/ZANTO.SCR");
    MakeFolder(files / QStringLiteral("Saver folder"));
    // A stand-in engine that tells how it was started.
    WriteBytes(engine, "#!/bin/sh\necho \"$$ $0 [$*] $XSCREENSAVER_WINDOW $(pwd)\"\n");
    QFile::setPermissions(engine, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const SaverHome home(engine.toUtf8());
    QProcessEnvironment environment = home.Environment();
    // Differs from the --window-id value below, so the output tells the two apart; both must
    // arrive spelled as given.
    environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), QStringLiteral("0x40000c"));
    // The engine has to be started without the saver needing a display first.
    environment.remove(QStringLiteral("DISPLAY"));
    QProcess saver;
    saver.setProcessEnvironment(environment);
    saver.start(QStringLiteral(ZANTO_SAVER_BINARY), {QStringLiteral("--root"), QStringLiteral("--window-id"),
                                                     QStringLiteral("0x600C9C"), QStringLiteral("-fps")});
    ASSERT_TRUE(saver.waitForStarted(10000));
    // Read while the process runs, since QProcess gives 0 once it has finished. The engine prints
    // its own "$$", which equals this only if it replaced zanto-saver instead of running as its
    // child.
    const qint64 pid = saver.processId();
    ASSERT_TRUE(saver.waitForFinished(10000));
    EXPECT_EQ(saver.exitCode(), 0);
    const QString said = QString::fromUtf8(saver.readAllStandardOutput()).trimmed();
    // The last field is the engine's working directory, expected to be its own folder.
    EXPECT_EQ(said.toStdString(), QStringLiteral("%1 %2 [--root --window-id 0x600C9C -fps] 0x40000c %3")
                                      .arg(pid)
                                      .arg(engine, files / QStringLiteral("Saver folder"))
                                      .toStdString())
        << "not run in zanto-saver's place, as the same process";
}

// Code 2 stands for a bad window id and 3 for a display that cannot be opened. No saver is
// installed, so the program itself must report these.
TEST(SaverCommand, WithoutADisplayOrWithABadWindowItEndsWithAMessage) {
    const SaverHome home({});
    const struct {
        const char *what;
        QStringList arguments;
        QString window;
        int code;
        const char *message;
    } cases[] = {
        {"no display", {QStringLiteral("--root")}, {}, 3, "cannot open the X display"},
        {"a window id that is no number",
         {QStringLiteral("--window-id"), QStringLiteral("0xZZ")},
         {},
         2,
         "needs a window id"},
        {"a switch without its value", {QStringLiteral("--window-id")}, {}, 2, "needs a window id"},
        {"a host window that is no number",
         {QStringLiteral("--root")},
         QStringLiteral("window"),
         2,
         "XSCREENSAVER_WINDOW is no window id"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment environment = home.Environment();
        // Removed in the window cases too: code 2 instead of 3 there shows that the id is checked
        // before the display is opened.
        environment.remove(QStringLiteral("DISPLAY"));
        if (!c.window.isEmpty())
            environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), c.window);
        QProcess saver;
        saver.setProcessEnvironment(environment);
        saver.start(QStringLiteral(ZANTO_SAVER_BINARY), c.arguments);
        ASSERT_TRUE(saver.waitForFinished(10000)) << "it hung";
        EXPECT_EQ(saver.exitCode(), c.code);
        EXPECT_TRUE(saver.readAllStandardError().contains(c.message));
    }
}

} // namespace
} // namespace zanto::test
