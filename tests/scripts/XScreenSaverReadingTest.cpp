// The settings files that the daemon reads in its own way, given to the real xscreensaver daemon: each
// file, and the file that registering the saver makes of it, in a home folder of its own; the daemon
// started on a virtual screen and told to blank it; the saver it starts, read from its log, is the one
// that the wizard's reader says it starts.
//
// Needs xscreensaver, xscreensaver-command, Xvfb and xauth; as root also useradd and runuser (the
// daemon runs no saver for root, so a throwaway user runs it). Skipped with the reason when one is
// missing.
#include "XScreenSaverCases.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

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

// What the daemon did with a file, as the script reports it: "runs\t<command>" or "blanks".
bool Matches(const QString &seen, const DaemonActivation &said) {
    switch (said.kind) {
    case DaemonActivation::Kind::Runs:
        return seen == QStringLiteral("runs\t") + QString::fromUtf8(said.command);
    case DaemonActivation::Kind::Blanks:
        return seen == QStringLiteral("blanks");
    case DaemonActivation::Kind::Other:
        return seen.startsWith(QStringLiteral("runs\t"));
    }
    return false;
}

TEST(XScreenSaverReading, TheDaemonStartsWhatTheReaderSaysBeforeAndAfterTheSaverIsRegistered) {
    const QString base = OpenTemporaryBase();
    if (base.isEmpty())
        GTEST_SKIP() << "no temporary folder that another user may enter";
    QTemporaryDir folderDir(base + QStringLiteral("/zanto-xss-reading-XXXXXX"));
    ASSERT_TRUE(folderDir.isValid());
    const QString folder = folderDir.path() + QLatin1Char('/');
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup);

    // Registered with a quoted path, and with a plain one with a colon that only the label keeps from
    // being read as a visual.
    const std::pair<QString, QByteArray> commands[] = {
        {QStringLiteral("-quoted"), DaemonCommandFor(QStringLiteral("/opt/my saver/ZANTO.SCR"))},
        {QStringLiteral("-plain"), DaemonCommandFor(QStringLiteral("/opt/zanto:wizard/ZANTO.SCR"))}};
    // What the wizard's reader says the daemon starts, for each file.
    std::map<QString, DaemonActivation> said;
    const auto add = [&](const QString &name, const QByteArray &settings) {
        const std::optional<DaemonActivation> activation = DaemonActivationOf(settings);
        ASSERT_TRUE(activation.has_value()) << name.toStdString();
        WriteBytes(folder + name + QStringLiteral(".xscreensaver"), settings);
        said[name] = *activation;
    };
    for (const DaemonCase &row : DaemonCases()) {
        const QString name = QString::fromLatin1(row.name);
        add(name, row.settings);
        for (const auto &[suffix, command] : commands) {
            const std::optional<QByteArray> registered = WithSaverSelected(row.settings, command);
            ASSERT_TRUE(registered.has_value()) << row.name;
            add(name + suffix, *registered);
            EXPECT_EQ(said[name + suffix], (DaemonActivation{DaemonActivation::Kind::Runs, command}))
                << row.name;
        }
    }

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZANTO_XVFB_RUN"), QStringLiteral(ZANTO_XVFB_RUN_SCRIPT));
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral("/bin/bash"), {QStringLiteral(XSCREENSAVER_ACTIVATE_SCRIPT), folder});
    ASSERT_TRUE(run.waitForFinished(200000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    if (run.exitCode() == 2)
        GTEST_SKIP() << errors.toStdString();
    ASSERT_EQ(run.exitCode(), 0) << errors.toStdString();

    std::map<QString, QString> seen;
    for (const QString &line : QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            seen[line.left(tab)] = line.mid(tab + 1);
    }
    for (const auto &[name, activation] : said) {
        ASSERT_EQ(seen.count(name), 1u) << "the daemon was not run on " << name.toStdString();
        EXPECT_TRUE(Matches(seen[name], activation))
            << name.toStdString() << ": the daemon " << seen[name].toStdString();
    }
    if (HasFailure())
        folderDir.setAutoRemove(false);
}

} // namespace
} // namespace zanto::test
