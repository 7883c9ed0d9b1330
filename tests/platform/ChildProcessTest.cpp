// A child that answers requests, one message for one: a reply whole, a child that is asked again,
// and each way it can fail (dying, answering too much, too late, or when its caller stops), each of
// which leaves it killed.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zanto::test {
namespace {

const QString Shell = QStringLiteral("/bin/sh");

// A program that answers each message with itself: cat.
std::unique_ptr<ChildProcess> Echo() {
    return ChildProcess::Start(QStringLiteral("/bin/cat"), {});
}

TEST(ChildProcess, AnsweringChildIsAskedAgainAndAgain) {
    const std::unique_ptr<ChildProcess> child = Echo();
    ASSERT_TRUE(child);
    QByteArray reply;
    for (const QByteArray &request : {QByteArray("first"), QByteArray(100'000, 'x'), QByteArray()}) {
        EXPECT_EQ(child->Ask(request, 10'000, 200'000, {}, reply), ChildProcess::End::Replied);
        EXPECT_EQ(reply, request);
    }
    EXPECT_FALSE(child->HasEnded());
}

TEST(ChildProcess, EachWayOfFailingKillsIt) {
    struct Case {
        const char *what;
        QString script;
        QByteArray request;
        qint64 maxReply;
        ChildProcess::End end;
    };
    const Case cases[] = {
        {"dies before its reply", "head -c 9 >/dev/null; kill -SEGV $$", "hello", 100,
         ChildProcess::End::Died},
        {"ends half-way through its reply", "head -c 9 >/dev/null; printf '\\000\\000\\000\\077abc'", "hello",
         100, ChildProcess::End::Died},
        {"answers too much", "exec cat", QByteArray(2000, 'x'), 1000, ChildProcess::End::ReplyTooLong},
        {"never answers", "exec sleep 60", "hello", 100, ChildProcess::End::TimedOut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<ChildProcess> child =
            ChildProcess::Start(Shell, {QStringLiteral("-c"), c.script});
        ASSERT_TRUE(child);
        QByteArray reply("left over");
        EXPECT_EQ(child->Ask(c.request, 200, c.maxReply, {}, reply), c.end);
        EXPECT_TRUE(reply.isEmpty());
        EXPECT_TRUE(child->HasEnded());
        EXPECT_EQ(child->Ask(c.request, 200, c.maxReply, {}, reply), ChildProcess::End::Died)
            << "an ended child answers nothing";
    }
    EXPECT_FALSE(ChildProcess::Start(QStringLiteral("/nonexistent/program"), {}));
}

TEST(ChildProcess, AStopKillsItAtOnce) {
    const std::unique_ptr<ChildProcess> child =
        ChildProcess::Start(Shell, {QStringLiteral("-c"), QStringLiteral("exec sleep 60")});
    ASSERT_TRUE(child);
    std::atomic<int> asked{0};
    QByteArray reply;
    EXPECT_EQ(child->Ask(
                  "hello", 60'000, 100, [&asked] { return ++asked > 3; }, reply),
              ChildProcess::End::Stopped);
    EXPECT_EQ(asked, 4) << "it ends as soon as its caller says so";
    EXPECT_TRUE(child->HasEnded());
}

} // namespace
} // namespace zanto::test
