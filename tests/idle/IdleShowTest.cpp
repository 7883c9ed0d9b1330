// The idle mode under each kind of session it meets: a headless Mutter (GNOME's idle monitor, input
// through its remote-desktop interface), a headless sway (KDE's idle protocol, input through a virtual
// keyboard) and a virtual X server without a saver host (the X idle counter, input through xdotool).
// Each run shows the installed saver after 1 s, ends it at the input and shows nothing while an inhibitor
// is held; IdleShow.sh says what it saw. A compositor that is not installed skips its case.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

class IdleShow : public testing::TestWithParam<const char *> {};

TEST_P(IdleShow, ShowsTheSaverAfterTheDelayAndEndsItAtTheFirstInput) {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = {QString::fromLatin1(GetParam()), QStringLiteral(ZANTO_IDLE_PROGRAM),
                             QStringLiteral(ZANTO_ENGINE_PROGRAM),
                             QStringLiteral(ZANTO_SESSION_PEER_PROGRAM)};
    if (const QString shots = qEnvironmentVariable("ZANTO_IDLE_SHOTS"); !shots.isEmpty())
        arguments.append(shots + QStringLiteral("/idle-%1.png").arg(QString::fromLatin1(GetParam())));
    run.start(QStringLiteral(ZANTO_IDLE_SCRIPT), arguments);
    ASSERT_TRUE(run.waitForFinished(120000)) << "the run did not end";
    const QString output = QString::fromUtf8(run.readAll());
    std::cout << output.toStdString();
    if (run.exitCode() == 2)
        GTEST_SKIP() << output.trimmed().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("the show ended"))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sessions, IdleShow, testing::Values("mutter", "sway", "x11"),
                         [](const testing::TestParamInfo<const char *> &session) {
                             return std::string(session.param);
                         });

} // namespace
