// The wizard started as a process in a temporary program folder, with its own runtime folder so that
// a wizard running on the same machine is neither seen nor disturbed.
#include "Instance.h"
#include "TestSupport.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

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

    void Start(QProcess &process) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZANTOWIZ_DIALOG_LOG"), DialogLog());
        env.insert(QStringLiteral("XDG_DATA_HOME"), userData_.Path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.Path());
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

} // namespace
} // namespace zanto::test
