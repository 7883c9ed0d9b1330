// The wizard started as a process in a temporary program folder, with its own runtime folder so that
// a wizard running on the same machine is neither seen nor disturbed.
#include "Instance.h"
#include "TestSupport.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto::test {
namespace {

class StartupProcessTest : public ::testing::Test {
protected:
    StartupProcessTest() {
        const QString program = folder_ / QStringLiteral("ZANTOWiz");
        EXPECT_TRUE(QFile::copy(QStringLiteral(ZANTOWIZ_BINARY), program));
        QImage logo(640, 480, QImage::Format_RGB32);
        logo.fill(QColor(20, 30, 90));
        EXPECT_TRUE(logo.save(program + QStringLiteral(".BMP"), "BMP"));
        // The single-instance socket lies in $XDG_RUNTIME_DIR, which must be private to the user.
        EXPECT_TRUE(
            QFile::setPermissions(runtime_.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ~StartupProcessTest() override {
        for (QProcess *process : {&first_, &second_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // `temporary`, when given, is the wizard's temporary folder, and it has no runtime folder.
    void Start(QProcess &process, const QString &temporary = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZANTOWIZ_DIALOG_LOG"), DialogLog());
        env.insert(QStringLiteral("XDG_DATA_HOME"), userData_.Path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.Path());
        if (!temporary.isEmpty()) {
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            env.insert(QStringLiteral("TMPDIR"), temporary);
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(folder_ / QStringLiteral("ZANTOWiz"), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    QString DialogLog() const { return userData_ / QStringLiteral("boxes.log"); }

    static bool WaitUntilListening() {
        return WaitUntil([] { return InstanceListening(QStringLiteral("TFormStarting")); },
                         std::chrono::seconds(20));
    }

    TempFolder folder_;
    TempFolder userData_;
    TempFolder runtime_;
    // This process looks for the wizard's socket in the same private folder.
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", QFile::encodeName(runtime_.Path())};
    QProcess first_;
    QProcess second_;
};

TEST_F(StartupProcessTest, MissingCatalogShowsTheBoxAndEndsWithCodeOne) {
    Start(first_);
    ASSERT_TRUE(first_.waitForFinished(20000));
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 1);
    const QString expected =
        QStringLiteral("Error!\tFile \"%1ZANTOWiz.MSG\"\\rNot found!\n").arg(folder_.Path());
    EXPECT_EQ(QString::fromUtf8(ReadBytes(DialogLog())), expected);
}

TEST_F(StartupProcessTest, SecondStartHandsOverAndEndsWithCodeZero) {
    WriteBytes(folder_ / QStringLiteral("ZANTOWiz.MSG"),
               QByteArray()); // empty catalogue: defaults everywhere
    Start(first_);
    ASSERT_TRUE(WaitUntilListening());
    Start(second_);
    ASSERT_TRUE(second_.waitForFinished(20000));
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_EQ(first_.state(), QProcess::Running);
    EXPECT_TRUE(ReadBytes(DialogLog()).isEmpty()); // no box at all
}

// A start that cannot hand over (the first holds the name but does not answer) goes on as a wizard
// of its own instead of ending silently: here it reaches the missing catalogue's box and code 1.
TEST_F(StartupProcessTest, FailedHandOverStartsTheWizard) {
    // This process holds the name; it answers no one while it waits for the start to end.
    InstanceClaim holder(QStringLiteral("TFormStarting"));
    ASSERT_TRUE(holder.IsFirst());
    Start(second_);
    ASSERT_TRUE(second_.waitForFinished(30000));
    EXPECT_EQ(second_.exitCode(), 1);
    EXPECT_TRUE(ReadBytes(DialogLog()).startsWith("Error!\tFile \""));
}

// Without a runtime folder, a folder that another user made under the wizard's private name (or one
// that others may change) does not keep the wizard from starting: it says so and starts.
TEST_F(StartupProcessTest, InstanceFolderNotTheUsersOwnIsReportedAndTheWizardStarts) {
    StageProgramFiles(folder_.Path(), {QStringLiteral("ZANTOWiz.MSG")});
    TempFolder temporary;
    const QString taken = temporary / QStringLiteral("ZANTOWiz-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(taken);
    for (const bool otherUser : {true, false}) {
        SCOPED_TRACE(otherUser ? "another user's folder" : "a folder that others may enter");
        ASSERT_EQ(::mkdir(native.constData(), otherUser ? 0700 : 0755), 0);
        ASSERT_EQ(::chmod(native.constData(), otherUser ? 0700 : 0755), 0);
        if (otherUser && ::chown(native.constData(), ::getuid() + 4242, ::getgid()) != 0) {
            std::printf("skipped without root: another user's folder\n");
            ASSERT_EQ(::rmdir(native.constData()), 0);
            continue;
        }
        QFile::remove(DialogLog());
        QProcess process;
        Start(process, temporary.Path());
        ASSERT_TRUE(WaitUntil([&] { return !ReadBytes(DialogLog()).isEmpty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(
            QString::fromUtf8(ReadBytes(DialogLog())),
            QStringLiteral("ZANTO Wizard\tThe wizard cannot make sure that it runs only once:\\nthe folder "
                           "%1 belongs to another user or can be changed by others.\\nThe wizard starts all "
                           "the same.\n")
                .arg(taken));
        EXPECT_FALSE(process.waitForFinished(500)) << "the wizard ended";
        process.kill();
        process.waitForFinished(10000);
        EXPECT_TRUE(QDir(taken).isEmpty()) << "something was made in the folder";
        ASSERT_EQ(::rmdir(native.constData()), 0);
    }
}

// A catalogue that is no file (a pipe, a link to an endless device) is missing: the box and code 1,
// without waiting on it.
TEST_F(StartupProcessTest, CatalogueThatIsNoFileIsReportedMissing) {
    const QString catalogue = folder_ / QStringLiteral("ZANTOWiz.MSG");
    const QString expected = QStringLiteral("Error!\tFile \"%1\"\\rNot found!\n").arg(catalogue);
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "link to /dev/zero");
        QFile::remove(catalogue);
        QFile::remove(DialogLog());
        if (pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(catalogue).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), catalogue));
        QProcess process;
        Start(process);
        ASSERT_TRUE(process.waitForFinished(30000)) << "hangs";
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(ReadBytes(DialogLog())), expected);
    }
}

// Settings and logo that are no files: the wizard starts (or reports), never waits on them.
TEST_F(StartupProcessTest, SettingsAndLogoThatAreNoFilesDoNotHoldUpTheStart) {
    WriteBytes(folder_ / QStringLiteral("ZANTOWiz.MSG"), QByteArray());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder_ / QStringLiteral("ZANTOWiz.INI")));
    Start(first_);
    ASSERT_TRUE(WaitUntilListening());
    first_.kill();
    first_.waitForFinished(10000);

    const QString logo = folder_ / QStringLiteral("ZANTOWiz.BMP");
    QFile::remove(logo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(logo).constData(), 0600), 0);
    Start(second_);
    QDeadlineTimer deadline(30000);
    while (!second_.waitForFinished(20) && !InstanceListening(QStringLiteral("TFormStarting")) &&
           !deadline.hasExpired()) {
    }
    EXPECT_FALSE(deadline.hasExpired()) << "hangs";
}

// Two wizards started at the same moment, twenty times: each time exactly one stays, and the other
// hands over to it and ends with code 0.
TEST_F(StartupProcessTest, TwoStartsAtOnceLeaveExactlyOne) {
    WriteBytes(folder_ / QStringLiteral("ZANTOWiz.MSG"), QByteArray());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QProcess a;
        QProcess b;
        Start(a);
        Start(b);
        QDeadlineTimer deadline(60000);
        while (!a.waitForFinished(10) && !b.waitForFinished(10) && !deadline.hasExpired()) {
        }
        QProcess &ended = a.state() == QProcess::Running ? b : a;
        QProcess &stays = a.state() == QProcess::Running ? a : b;
        ASSERT_EQ(ended.state(), QProcess::NotRunning) << "neither ended";
        EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended.exitCode(), 0);
        EXPECT_EQ(stays.state(), QProcess::Running);
        EXPECT_TRUE(InstanceListening(QStringLiteral("TFormStarting")));
        stays.kill();
        stays.waitForFinished(10000);
    }
}

} // namespace
} // namespace zanto::test
