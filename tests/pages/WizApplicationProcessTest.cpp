// The page scale on a real X server: each monitor is scaled by its own size, nothing is added where
// the desktop scales, and programs the wizard starts see none of it.
#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// Starts the driver under a fresh virtual X server for each case and compares its whole output.
// The driver also prints a "set" line for a scale variable still in its environment, so an exact
// match proves that none is left for programs it starts.
TEST(WizApplicationProcessTest, EachMonitorTakesItsOwnScale) {
    const QString xvfbRun = XvfbRunWithXdotool();
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
        GTEST_SKIP() << "Xvfb or xrandr is not installed";
    const QStringList bigBesideSmall = {QStringLiteral("BIG:3840x2160+0+0"),
                                        QStringLiteral("SMALL:1920x1080+3840+0")};
    // Same positions as above in the other order: the driver makes the first monitor it is given
    // the primary one.
    const QStringList smallBesideBig = {QStringLiteral("SMALL:1920x1080+3840+0"),
                                        QStringLiteral("BIG:3840x2160+0+0")};
    // The screen must hold all its monitors side by side: 3840 + 1920 gives the width of 5760.
    struct Case {
        const char *what;
        const char *screen;
        QStringList arguments;
        QString expected;
    } const cases[] = {
        {"4K primary beside 1080p", "5760x2160", bigBesideSmall, "BIG 2\nSMALL 1\nprimary BIG\n"},
        {"1080p primary beside 4K", "5760x2160", smallBesideBig, "SMALL 1\nBIG 2\nprimary SMALL\n"},
        {"4K alone", "3840x2160", {}, "screen 2\nprimary screen\n"},
        // The desktop scales every monitor alike; the wizard adds nothing.
        {"4K beside 1080p at Xft.dpi 192", "5760x2160", QStringList{"--xft-dpi", "192"} + bigBesideSmall,
         "BIG 2\nSMALL 2\nprimary BIG\n"},
        {"1080p alone", "1920x1080", {}, "screen 1\nprimary screen\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Values inherited from the caller's session could choose another platform or scale, and
        // the result would no longer come from the monitors.
        for (const char *name : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                 "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.Path());
        QProcess process;
        process.setProcessEnvironment(environment);
        // With -a the script looks for a free display number, so a server already running does not
        // get in the way.
        process.start(xvfbRun, QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                           QStringLiteral("-screen 0 %1x24").arg(QLatin1String(c.screen)),
                                           QStringLiteral(WIZ_APPLICATION_DRIVER)} +
                                   c.arguments);
        // An unfinished process has no exit code or complete output to compare, so the test ends
        // here.
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), c.expected.toStdString());
    }
}

} // namespace
} // namespace zanto::test
