// A child whose output is all that comes back: how each way of ending is told apart, and that a
// stop, the time limit or too much output kill it at once.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zanto::test {
namespace {

const QString Shell = QStringLiteral("/bin/sh");

TEST(ChildProcess, EachWayOfEndingIsToldApart) {
    struct Case {
        const char *what;
        QString program;
        QStringList arguments;
        qint64 maxOutput;
        ChildRun::End end;
        int exitCode;
        QByteArray output;
    };
    const Case cases[] = {
        {"output", Shell, {"-c", "printf 'picture'"}, 100, ChildRun::End::Exited, 0, "picture"},
        {"exit code", Shell, {"-c", "printf 'x'; exit 3"}, 100, ChildRun::End::Exited, 3, "x"},
        {"crash", Shell, {"-c", "printf 'x'; kill -SEGV $$"}, 100, ChildRun::End::Signalled, -1, ""},
        {"too much", Shell, {"-c", "head -c 100000 /dev/zero"}, 1000, ChildRun::End::OutputTooLong, -1, ""},
        {"closes its output and goes on",
         Shell,
         {"-c", "exec >&-; exit 4"},
         100,
         ChildRun::End::Exited,
         4,
         ""},
        {"missing", QStringLiteral("/nonexistent/program"), {}, 100, ChildRun::End::NotStarted, -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ChildRun run = RunChild(c.program, c.arguments, 10'000, c.maxOutput, {});
        EXPECT_EQ(run.end, c.end);
        if (c.end == ChildRun::End::Exited) {
            EXPECT_EQ(run.exitCode, c.exitCode);
        }
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(ChildProcess, AStopOrTheTimeLimitKillsIt) {
    // A child that would run for a minute, holding its output open.
    const QStringList sleeping{QStringLiteral("-c"), QStringLiteral("exec sleep 60")};
    const ChildRun timed = RunChild(Shell, sleeping, 50, 100, {});
    EXPECT_EQ(timed.end, ChildRun::End::TimedOut);

    std::atomic<int> asked{0};
    const ChildRun stopped = RunChild(Shell, sleeping, 60'000, 100, [&asked] { return ++asked > 3; });
    EXPECT_EQ(stopped.end, ChildRun::End::Stopped);
    EXPECT_EQ(asked, 4) << "it ends as soon as its caller says so";
}

} // namespace
} // namespace zanto::test
