// The platform services: scripted dialogs, the single-instance socket, program start, the user's
// folders and the drive table.
#include "Dialogs.h"
#include "Drives.h"
#include "FileSystem.h"
#include "Instance.h"
#include "Process.h"
#include "SystemFolders.h"
#include "TestDoubles.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace zanto;
using zanto::test::ScopedEnv;
using zanto::test::ScopedFileFault;
using zanto::test::ScriptedDialogs;
using zanto::test::SimulatedDrives;
using zanto::test::TempFolder;

// ---- Dialogs ----

TEST(DialogsTest, UnattendedAnswerIsTheDefaultElseTheSafeButtonNeverAnUnaskedYes) {
    // One row of the table below: the buttons shown, as a mask of combined BoxButton values, the
    // default asked for, and the answer expected when nobody is there to press anything.
    struct Case {
        unsigned buttons;
        BoxButton defaultButton;
        BoxButton expected;
    };
    // A default counts only if it is among the buttons shown. Otherwise Cancel goes before No or
    // Ok, No before Yes, and Abort before Retry and Ignore. A lone button is the answer even if it
    // is Yes, and a box without buttons gives BoxNoButton. For example, Yes and No with the
    // default Ok gives No, since Ok is not in the mask.
    const Case cases[] = {
        {BoxOk, BoxNoButton, BoxOk},
        {BoxYes | BoxNo, BoxNoButton, BoxNo},
        {BoxNo | BoxCancel, BoxNoButton, BoxCancel},
        {BoxOk | BoxCancel, BoxNoButton, BoxCancel},
        {BoxAbort | BoxRetry | BoxIgnore, BoxNoButton, BoxAbort},
        {BoxRetry | BoxCancel, BoxNoButton, BoxCancel},
        {BoxOk | BoxCancel, BoxOk, BoxOk},
        {BoxYes | BoxNo, BoxYes, BoxYes},
        {BoxYes | BoxNo, BoxOk, BoxNo}, // a default that is not shown is no default
        {BoxYes, BoxNoButton, BoxYes},
        {BoxNoButton, BoxNoButton, BoxNoButton},
    };
    for (const Case &c : cases) {
        BoxRequest request;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        // The mask is printed on failure because the loop gives no other sign of which row went
        // wrong.
        EXPECT_EQ(UnattendedAnswer(request), c.expected) << "buttons " << c.buttons;
    }
}

TEST(ScriptedDialogsTest, RecordsBoxesAndAnswersFromQueueFirst) {
    ScriptedDialogs dialogs;
    // One answer is queued for two boxes, so that the second ShowBox meets an empty queue. The
    // request sets no default button, which leaves the choice to the rule for unattended boxes.
    dialogs.QueueAnswer(BoxNo);
    BoxRequest request;
    request.caption = QStringLiteral("Sure?");
    request.text = QStringLiteral("Delete it");
    request.buttons = BoxYes | BoxNo;
    request.icon = BoxIcon::Question;
    request.systemModal = true;
    EXPECT_EQ(dialogs.ShowBox(request), BoxNo);
    EXPECT_EQ(dialogs.ShowBox(request), BoxNo); // queue used up: the safe answer
    // This has to be an ASSERT: the lines below index into the vector, and a missing record must
    // end the test before they read past its end.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Sure?"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Delete it"));
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Question);
    EXPECT_TRUE(dialogs.boxes[0].systemModal);
    EXPECT_TRUE(dialogs.answers.empty());
}

TEST(ScriptedDialogsTest, PicturesFromQueueThenNothing) {
    ScriptedDialogs dialogs;
    // The two paths form one queue entry, the result of a single call. The first OpenPictures
    // therefore takes both, and the second finds the queue empty.
    dialogs.QueuePictures({QStringLiteral("/p/a.bmp"), QStringLiteral("/p/b.bmp")});
    OpenPicturesRequest request;
    request.filterPattern = QStringLiteral("*.BMP");
    EXPECT_EQ(dialogs.OpenPictures(request).size(), 2);
    EXPECT_TRUE(dialogs.OpenPictures(request).isEmpty());
    // The call that got no pictures is recorded too, so a test can check what was asked for apart
    // from what was answered.
    ASSERT_EQ(dialogs.pictureRequests.size(), 2u);
    EXPECT_EQ(dialogs.pictureRequests[1].filterPattern, QStringLiteral("*.BMP"));
}

TEST(ScriptedDialogsTest, HelpCallsAreRecordedAndTrackOpenState) {
    ScriptedDialogs dialogs;
    dialogs.ShowHelpContents(QStringLiteral("ZANTO.HLP"));
    EXPECT_TRUE(dialogs.helpOpen);
    dialogs.ShowHelpTopic(QStringLiteral("ZANTO.HLP"), QStringLiteral("topic5"));
    dialogs.CloseHelp();
    EXPECT_FALSE(dialogs.helpOpen);
    // Closing is recorded as a call of its own, after the two that showed help. The contents call
    // is told from a topic call by its empty topic.
    ASSERT_EQ(dialogs.helpCalls.size(), 3u);
    EXPECT_TRUE(dialogs.helpCalls[0].topic.isEmpty());
    EXPECT_EQ(dialogs.helpCalls[1].topic, QStringLiteral("topic5"));
    EXPECT_TRUE(dialogs.helpCalls[2].close);
}

// ---- Single instance ----

class InstanceTest : public ::testing::Test {
protected:
    // The folder must be declared before the variable that names it: members are built in the
    // order of declaration, and runtimeEnv reads runtime.Path(). They are destroyed the other way
    // round, so the folder outlasts the setting that points to it.
    TempFolder runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", QFile::encodeName(runtime.Path())};

    // The process id keeps test programs running side by side from meeting on the same socket
    // name. In process 4711 the suffix "Claim" gives "TTestClaim-4711".
    static QString ClassName(const char *suffix) {
        return QStringLiteral("TTest%1-%2")
            .arg(QString::fromLatin1(suffix))
            .arg(QCoreApplication::applicationPid());
    }
};

// Waits, serving this thread's listeners, for the listener's answer on a non-blocking connection.
bool AcknowledgementArrives(int fd) {
    QByteArray answer;
    return zanto::test::WaitUntil([&] {
        char buffer[16];
        // The descriptor must be non-blocking, or this call would hold up the very thread that has
        // to serve the listener. With nothing to read it returns -1, and the next round tries
        // again.
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got > 0)
            answer.append(buffer, got);
        // The answer may come in pieces, so "o" followed by "k\n" is accepted once joined. The
        // comparison is exact: other text before the answer makes it fail for good.
        return answer == "ok\n";
    });
}

TEST_F(InstanceTest, SocketNameIsPerUserAndPerClassInRuntimeFolder) {
    // The name is a full path that begins with the runtime folder. The user's id and the class are
    // both part of it, so neither two users nor two window classes share a socket.
    const QString name = InstanceSocketName(QStringLiteral("TFormStarting"));
    EXPECT_TRUE(name.startsWith(runtime.Path()));
    EXPECT_TRUE(name.contains(QStringLiteral("TFormStarting")));
    EXPECT_TRUE(name.contains(QString::number(::getuid())));
    EXPECT_NE(name, InstanceSocketName(QStringLiteral("TPropertyInspector")));
}

TEST_F(InstanceTest, WithoutRuntimeFolderTheClaimLiesInTheTemporaryFolderNotTheCurrentOne) {
    TempFolder temp;
    TempFolder current;
    // This hides the variable the fixture has set, for this test's scope.
    ScopedEnv noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
    ScopedEnv tempEnv{"TMPDIR", QFile::encodeName(temp.Path())};
    // The working folder belongs to the whole process, so it is noted here and put back at the
    // end. Otherwise later tests would run in a temporary folder that is gone.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.Path()));
    const QString cls = ClassName("NoRuntime");
    {
        InstanceClaim claim(cls);
        EXPECT_TRUE(claim.IsFirst());
        // The added slash makes the prefix end at a folder boundary; without it, a path in
        // "/tmp/ab" would also pass for one in "/tmp/a".
        EXPECT_TRUE(InstanceSocketName(cls).startsWith(QDir::cleanPath(temp.Path()) + QLatin1Char('/')));
        // Checked while the claim is still alive, since a socket made here by mistake might be
        // removed again when the claim ends.
        EXPECT_TRUE(QDir(current.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    ASSERT_TRUE(QDir::setCurrent(previous));
}

TEST_F(InstanceTest, NoListenerMeansNoInstance) {
    const QString cls = ClassName("None");
    EXPECT_FALSE(InstanceListening(cls));
    EXPECT_FALSE(SendActivate(cls));
}

TEST_F(InstanceTest, ActivateReachesListenerAndIsAcknowledged) {
    const QString cls = ClassName("Activate");
    InstanceListener listener(cls);
    ASSERT_TRUE(listener.IsListening());
    QSignalSpy spy(&listener, &InstanceListener::activateRequested);

    EXPECT_TRUE(InstanceListening(cls));
    EXPECT_TRUE(SendActivate(cls));
    EXPECT_TRUE(SendActivate(cls));
    // A mere lookup asks nothing of the running instance.
    EXPECT_TRUE(InstanceListening(cls));
    // Gives anything still pending its chance to raise the signal before the count. Two
    // activations and two lookups must come to 2, so a lookup that counted as a request would
    // show.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(InstanceTest, SecondListenerLeavesTheFirstInPlace) {
    const QString cls = ClassName("Twice");
    InstanceListener first(cls);
    ASSERT_TRUE(first.IsListening());
    QSignalSpy spy(&first, &InstanceListener::activateRequested);
    {
        // The second listener ends with this block. The SendActivate behind it shows that neither
        // its failed start nor its end took the first one's socket away.
        InstanceListener second(cls);
        EXPECT_FALSE(second.IsListening());
    }
    EXPECT_TRUE(SendActivate(cls));
    // No events are processed in between: by the time SendActivate returns true, the signal must
    // already have been raised.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(InstanceTest, ClassesAreSeparate) {
    InstanceListener listener(ClassName("One"));
    ASSERT_TRUE(listener.IsListening());
    EXPECT_FALSE(InstanceListening(ClassName("Other")));
}

TEST_F(InstanceTest, EndedListenerIsGone) {
    const QString cls = ClassName("Ended");
    {
        InstanceListener listener(cls);
        ASSERT_TRUE(listener.IsListening());
    }
    EXPECT_FALSE(InstanceListening(cls));
    EXPECT_FALSE(SendActivate(cls));
}

TEST_F(InstanceTest, SocketLeftByCrashedInstanceIsReplaced) {
    const QString cls = ClassName("Stale");
    const QByteArray path = QFile::encodeName(InstanceSocketName(cls));
    // A bound socket that nobody listens on, as a crashed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than the field. The structure starts zeroed, so at least
    // one zero byte is left after the copy to end the string.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    // Binding makes the file, and closing the descriptor does not remove it. This makes sure the
    // leftover is really there, as the rest of the test would prove nothing without it.
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    EXPECT_FALSE(InstanceListening(cls));

    InstanceListener listener(cls);
    EXPECT_TRUE(listener.IsListening());
    EXPECT_TRUE(SendActivate(cls));
}

TEST_F(InstanceTest, FirstClaimListensAndLaterClaimsHandOver) {
    const QString cls = ClassName("Claim");
    // Held by pointer so that the first claim can be ended in the middle of the test, while the
    // test goes on to look at the name it frees.
    auto first = std::make_unique<InstanceClaim>(cls);
    ASSERT_TRUE(first->IsFirst());
    EXPECT_TRUE(InstanceListening(cls)); // listening from the claim on
    QSignalSpy spy(first.get(), &InstanceClaim::activateRequested);
    {
        InstanceClaim later(cls);
        EXPECT_FALSE(later.IsFirst());
        // HandOver returns true when the running instance has been asked to activate; the spy on
        // the first claim sees that request as its one signal.
        EXPECT_TRUE(later.HandOver());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    first.reset();
    EXPECT_FALSE(InstanceListening(cls));
    InstanceClaim next(cls); // the name is free again once the first has ended
    EXPECT_TRUE(next.IsFirst());
}

TEST_F(InstanceTest, SocketIsTheUsersAloneInTheRuntimeOrTemporaryFolder) {
    TempFolder temp;
    ScopedEnv tempEnv{"TMPDIR", QFile::encodeName(temp.Path())};
    // The user's id is part of the folder's name, so users sharing a temporary folder each get
    // their own. For the id 1000 it is "ZANTOWiz-1000".
    const QString privateFolder = temp / QStringLiteral("ZANTOWiz-%1").arg(::getuid());
    for (const bool withRuntime : {true, false}) {
        SCOPED_TRACE(withRuntime ? "runtime folder" : "temporary folder");
        ScopedEnv folderEnv{"XDG_RUNTIME_DIR",
                            withRuntime ? std::optional<QByteArray>(QFile::encodeName(runtime.Path()))
                                        : std::nullopt};
        const QString cls = ClassName("Private");
        InstanceClaim claim(cls);
        ASSERT_TRUE(claim.IsFirst());
        EXPECT_TRUE(claim.RefusedFolder().isEmpty());
        struct stat st {};
        // lstat does not follow links, so a link that leads to a socket elsewhere would not pass
        // the type check below.
        ASSERT_EQ(::lstat(QFile::encodeName(InstanceSocketName(cls)).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_uid, ::getuid());
        // The mask 077 picks the rights of the group and of others. A mode of 0600 leaves 0, while
        // 0755 would leave 055 and fail.
        EXPECT_EQ(st.st_mode & 077, 0u);
        // Without a runtime folder, the socket lies in a folder of the user's alone.
        const QString folder = withRuntime ? runtime.Path() : privateFolder;
        EXPECT_EQ(QFileInfo(InstanceSocketName(cls)).absolutePath(), QDir::cleanPath(folder));
        if (!withRuntime) {
            ASSERT_EQ(::lstat(QFile::encodeName(privateFolder).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, ::getuid());
            // Compared in full rather than masked, because the owner also needs all three rights
            // to reach the socket inside the folder.
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        // Nothing is left beside the socket and its lock from making it.
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Counted while the claim is held, so the socket and its lock are both present. The System
        // filter above is needed because QDir does not list sockets without it.
        EXPECT_EQ(entries.size(), 2) << entries.join(QLatin1Char(' ')).toStdString();
    }
}

// Without a runtime folder the name lies in the shared temporary folder, where another user may
// have put something under it first: whatever it is, it is refused, named, and never used, so the
// start goes on alone rather than ending.
TEST_F(InstanceTest, PrivateFolderThatIsNotTheUsersAloneIsRefused) {
    TempFolder temp;
    TempFolder elsewhere;
    ScopedEnv tempEnv{"TMPDIR", QFile::encodeName(temp.Path())};
    ScopedEnv noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
    const QString folder = temp / QStringLiteral("ZANTOWiz-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    // Each entry puts one obstacle at the same path and tells whether that worked. The path must
    // be free again before the next entry, so each pass clears up: rmdir takes a folder, and
    // unlink takes a file, a pipe or the link itself without touching its target.
    const std::pair<const char *, std::function<bool()>> cases[] = {
        {"folder of another user", // (only root can give a folder away)
         [&] {
             // A failed chown is accepted for an ordinary user, who then still owns the folder;
             // the loop notices that and skips the case. For root the failure is a real one and
             // ends the test.
             return ::mkdir(native.constData(), 0700) == 0 &&
                    (::chown(native.constData(), ::getuid() + 4242, ::getgid()) == 0 || ::getuid() != 0);
         }},
        {"folder that others may enter",
         [&] { return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), 0755) == 0; }},
        {"folder that others may write to",
         [&] { return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), 01777) == 0; }},
        {"link to a private folder",
         [&] { return ::symlink(QFile::encodeName(elsewhere.Path()).constData(), native.constData()) == 0; }},
        {"file", [&] { return QFile(folder).open(QIODevice::WriteOnly); }},
        {"pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; }},
    };
    for (const auto &[what, make] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(make()) << std::strerror(errno);
        // This is met when chown was not permitted: the folder is then the user's own, with mode
        // 0700, and there is nothing to refuse. It is removed before moving on, or the next mkdir
        // would fail on the existing name.
        if (QFileInfo(folder).ownerId() == ::getuid() && (QFileInfo(folder).permissions() & 0077) == 0 &&
            !QFileInfo(folder).isSymLink() && QFileInfo(folder).isDir()) {
            std::printf("skipped without root: %s\n", what);
            ::rmdir(native.constData());
            continue;
        }
        const QString cls = ClassName("Taken");
        EXPECT_TRUE(InstanceSocketName(cls).isEmpty());
        {
            InstanceClaim claim(cls);
            // Alone is a role of its own. This instance holds no socket that others could find,
            // and it knows of no running one, so HandOver has nobody to reach and returns false.
            EXPECT_EQ(claim.Role(), InstanceRole::Alone);
            EXPECT_EQ(claim.RefusedFolder(), folder);
            EXPECT_FALSE(claim.HandOver());
            InstanceListener listener(cls);
            EXPECT_FALSE(listener.IsListening());
        }
        EXPECT_FALSE(InstanceListening(cls));
        // Nothing was made in it, or beside it.
        const auto entries = [](const QString &in) {
            return QDir(in).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        // Only a real folder is listed here. A file or pipe has no entries, and the link's target
        // is looked at separately below.
        if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
            EXPECT_TRUE(entries(folder).isEmpty());
        }
        EXPECT_TRUE(entries(elsewhere.Path()).isEmpty());
        // The single entry is the obstacle itself; a second would mean that a socket, a lock or a
        // substitute folder had been put next to it.
        EXPECT_EQ(entries(temp.Path()).size(), 1);
        ::rmdir(native.constData());
        ::unlink(native.constData());
    }
}

TEST_F(InstanceTest, PeerSendingNoRequestIsLetGoAndTheListenerGoesOn) {
    const QString cls = ClassName("Garbage");
    InstanceListener listener(cls);
    ASSERT_TRUE(listener.IsListening());
    QSignalSpy spy(&listener, &InstanceListener::activateRequested);
    const QByteArray path = QFile::encodeName(InstanceSocketName(cls));
    // Connects without SendActivate, so that the test can send whatever bytes it likes. The
    // connection succeeds as soon as it is queued at the listening socket, before the listener has
    // accepted it. The caller owns the descriptor and closes it.
    auto connectRaw = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        return fd;
    };
    // Endless text without a line end: the listener closes the connection rather than gather it.
    const int flood = connectRaw();
    const QByteArray junk(4096, 'x');
    // MSG_NOSIGNAL turns writing to a closed peer into an error return; the signal raised
    // otherwise would end the test program.
    ASSERT_EQ(::send(flood, junk.constData(), static_cast<size_t>(junk.size()), MSG_NOSIGNAL), junk.size());
    EXPECT_TRUE(zanto::test::WaitUntil([&] {
        QCoreApplication::processEvents();
        char byte = 0;
        // EAGAIN means the connection is still open with nothing to read, so the wait goes on. A
        // result of 0 is an ordinary close. A reset counts as well, since that is what a peer may
        // see when a socket is closed with data still unread.
        const ssize_t got = ::recv(flood, &byte, 1, 0);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK); // closed or reset
    }));
    ::close(flood);
    // A wrong line is passed over; an activation behind it on the same connection is answered.
    const int mixed = connectRaw();
    const QByteArray lines = QByteArrayLiteral("hello\nactivate\n");
    ASSERT_EQ(::send(mixed, lines.constData(), static_cast<size_t>(lines.size()), MSG_NOSIGNAL),
              lines.size());
    EXPECT_TRUE(AcknowledgementArrives(mixed));
    ::close(mixed);
    // Neither the flood nor "hello" may raise the signal, so the one activation is the whole
    // count. The next SendActivate shows that the listener outlived both connections.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(SendActivate(cls));
    EXPECT_EQ(spy.count(), 2);
}

// A flood of connections past the descriptor limit: accepting rests a while instead of being
// woken again at once, and takes the waiting connection up once descriptors are free again.
TEST_F(InstanceTest, RunningOutOfDescriptorsPausesAcceptingAndResumes) {
    const QString cls = ClassName("Flood");
    InstanceListener listener(cls);
    ASSERT_TRUE(listener.IsListening());
    QSignalSpy spy(&listener, &InstanceListener::activateRequested);
    // Made while descriptors are still to be had. Connecting and sending later need no new one on
    // this side, whereas the listener needs one to accept.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(InstanceSocketName(cls));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    // The sanitizer checks an object's type through a pipe the first time it meets the type, which
    // cannot be made once every descriptor is taken: the types used meanwhile are met here first.
    QSocketNotifier notifier(client, QSocketNotifier::Read);
    notifier.setEnabled(false);
    QEventLoop().processEvents();

    // Every descriptor taken, under a limit a little above those in use.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    // dup returns the lowest free number, which shows where the free descriptors begin.
    const int probe = ::dup(0);
    ASSERT_GE(probe, 0);
    ::close(probe);
    // The limit is one above the highest number allowed. If the probe got 12, the limit becomes 28
    // and 12 to 27 remain, at most 16 to use up. Only the soft limit is lowered, so it can be
    // raised again without special rights.
    limit.rlim_cur = static_cast<rlim_t>(probe) + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> taken;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
        taken.push_back(fd);
    // errno still holds the reason for the last failed dup. EMFILE proves that the limit was
    // reached and that the loop did not stop for something else.
    ASSERT_EQ(errno, EMFILE);
    // The kernel queues the connection and keeps the bytes sent, although the listener cannot
    // accept it yet.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::send(client, "activate\n", 9, MSG_NOSIGNAL), 9);

    // The waiting connection keeps the socket readable; a listener woken for it at once, again and
    // again, would keep the processor busy all this time.
    timespec cpuBefore{};
    timespec cpuAfter{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    // For 400 ms the event loop serves the listener. Processor time of this thread is measured
    // rather than time on the clock, because a thread asleep in the loop uses hardly any, while
    // one woken without pause would use up most of the 400 ms.
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    // The nanosecond part may be negative and still come out right: from 1 s 900,000,000 ns to 2 s
    // 50,000,000 ns gives 1000 - 850 = 150 ms.
    const double cpuMs =
        (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;

    // The descriptors and the old limit are given back before the checks, so that a failing one
    // does not leave the rest of the program without files to open.
    for (const int fd : taken)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_LT(cpuMs, 100.0);
    // Still 0, as the request was waiting in a connection nobody had accepted. It rises to 1 below
    // without the client connecting or sending again.
    EXPECT_EQ(spy.count(), 0);

    EXPECT_TRUE(AcknowledgementArrives(client));
    ::close(client);
    EXPECT_EQ(spy.count(), 1);
}

// ---- Program start ----

TEST(ProcessTest, MissingProgramIsReportedNotThrown) {
    TempFolder folder;
    EXPECT_FALSE(StartProgram(folder / QStringLiteral("no-such-program"), {}, folder.Path()));
    EXPECT_FALSE(StartProgram(QString(), {QStringLiteral("-s")}, folder.Path()));
}

TEST(ProcessTest, ArgumentsReachTheProgramUnparsedInItsWorkingFolder) {
    TempFolder folder;
    const QString out = folder / QStringLiteral("out.txt");
    // Blanks, a semicolon, a command substitution, quotes and a wildcard: if a shell ever parsed
    // this, the text would change and "touch x" would leave a file behind, which the last check
    // looks for.
    const QString tricky = QStringLiteral("a b;$(touch x) \"q\" *");
    // The program writes its working folder and its one argument, each on a line.
    const QString script =
        QStringLiteral("printf '%s\\n%s\\n' \"$PWD\" \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"");
    // After the script, sh takes "sh" as $0, the tricky text as $1 and the output path as $2. The
    // script writes to a ".tmp" name and then renames it, so the output file is complete from the
    // moment it can be seen.
    ASSERT_TRUE(StartProgram(QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"), script, QStringLiteral("sh"), tricky, out},
                             folder.Path()));
    // StartProgram reports the start and not the end of the program, so the result has to be
    // waited for.
    ASSERT_TRUE(zanto::test::WaitUntil([&] { return QFileInfo::exists(out); }));
    const QStringList lines = QString::fromUtf8(zanto::test::ReadBytes(out)).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    // Both sides are resolved first, because the temporary folder may be reached through a link
    // and the shell may report the other spelling.
    EXPECT_EQ(QFileInfo(lines[0]).canonicalFilePath(), QFileInfo(folder.Path()).canonicalFilePath());
    EXPECT_EQ(lines[1], tricky);
    EXPECT_FALSE(QFileInfo::exists(folder / QStringLiteral("x")));
}

// ---- The user's folders ----

TEST(SystemFoldersTest, DataAndConfigFollowXdgVariables) {
    TempFolder data;
    TempFolder config;
    ScopedEnv dataEnv("XDG_DATA_HOME", QFile::encodeName(data.Path()));
    ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(config.Path()));
    // The three folders follow the data variable and end in a slash, ready for a file name to be
    // added. The registry is a file and follows the configuration variable.
    EXPECT_EQ(UserDataFolder(), data / QStringLiteral("ZANTOWiz/"));
    EXPECT_EQ(WindowsFolder(), data / QStringLiteral("ZANTOWiz/Windows/"));
    EXPECT_EQ(DebugWindowsFolder(), data / QStringLiteral("ZANTOWiz/DEBUG/WINDOWS/"));
    EXPECT_EQ(RegistryFile(), config / QStringLiteral("ZANTOWiz/registry.ini"));
}

TEST(SystemFoldersTest, UnsetOrRelativeXdgVariablesUseHomeDefaults) {
    const QString home = QDir::homePath() + QLatin1Char('/');
    // The empty optional leaves the variable unset. The relative value must be passed over in the
    // same way, as it would otherwise depend on the current folder.
    for (const std::optional<QByteArray> &value :
         {std::optional<QByteArray>(), std::optional<QByteArray>("relative/x")}) {
        ScopedEnv dataEnv("XDG_DATA_HOME", value);
        ScopedEnv configEnv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(UserDataFolder(), home + QStringLiteral(".local/share/ZANTOWiz/"));
        EXPECT_EQ(RegistryFile(), home + QStringLiteral(".config/ZANTOWiz/registry.ini"));
    }
}

TEST(SystemFoldersTest, TemporaryFolderIsQtTempWithSeparator) {
    EXPECT_EQ(TemporaryFolder(), QDir::tempPath() + QLatin1Char('/'));
}

// ---- Drives ----

TEST(SystemDrivesTest, RootIsTheMountPointHoldingTheNearestExistingFolder) {
    TempFolder folder;
    SystemDrives drives;
    const QString root = drives.DriveRoot(folder.Path());
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(root.endsWith(QLatin1Char('/')));
    // QStorageInfo gives a mount point such as "/home" without a final slash, while DriveRoot
    // gives "/home/"; the helper brings both to one form.
    EXPECT_EQ(root, WithTrailingSeparator(QStorageInfo(folder.Path()).rootPath()));
    // A folder that does not exist yet belongs to the drive of its nearest existing parent.
    EXPECT_EQ(drives.DriveRoot(folder / QStringLiteral("not/yet/there")), root);
    EXPECT_EQ(drives.DriveRoot(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(drives.DriveRoot(QStringLiteral("/proc/self")), QStringLiteral("/proc/"));
    EXPECT_TRUE(drives.DriveRoot(QString()).isEmpty());
}

TEST(SystemDrivesTest, SizesMatchTheFileSystem) {
    TempFolder folder;
    SystemDrives drives;
    const QString root = drives.DriveRoot(folder.Path());
    const QStorageInfo storage(root);
    EXPECT_EQ(drives.TotalBytes(root), storage.bytesTotal());
    // Free space can change between two queries, so it is held to a range, whereas the total can
    // be compared exactly.
    EXPECT_GE(drives.FreeBytes(root), 0);
    EXPECT_LE(drives.FreeBytes(root), drives.TotalBytes(root));
}

TEST(SystemDrivesTest, UnknownRootOrRefusedQueryGivesMinusOne) {
    SystemDrives drives;
    EXPECT_EQ(drives.FreeBytes(QStringLiteral("/no/such/root/")), -1);
    EXPECT_EQ(drives.TotalBytes(QString()), -1);
    EXPECT_EQ(drives.TypeOf(QStringLiteral("/no/such/root/")), DriveType::NoRootDir);
    EXPECT_EQ(drives.TypeOf(QString()), DriveType::NoRootDir);

    // The failure is limited to drive queries for "/". That root exists on any system, so the -1
    // below must come from the refused query and not from an unknown root.
    ScopedFileFault fault(
        [](FileOp op, const QString &path) { return op == FileOp::DriveQuery && path == "/"; });
    EXPECT_EQ(drives.FreeBytes(QStringLiteral("/")), -1);
    EXPECT_EQ(drives.TotalBytes(QStringLiteral("/")), -1);
}

TEST(SystemDrivesTest, TypesFollowTheFileSystem) {
    SystemDrives drives;
    // RAM-backed mounts, where this machine has them.
    for (const QString &mountPoint : {QStringLiteral("/dev/shm"), QStringLiteral("/run")}) {
        const QStorageInfo storage(mountPoint);
        // If nothing is mounted at the path itself, rootPath names a mount point further up. Such
        // a path, or one with another file system, is skipped.
        if (storage.rootPath() != mountPoint || storage.fileSystemType() != "tmpfs")
            continue;
        EXPECT_EQ(drives.TypeOf(mountPoint + QLatin1Char('/')), DriveType::RamDisk)
            << mountPoint.toStdString();
    }
    // A mount point is found with or without its separator; a folder inside one is no root.
    EXPECT_EQ(drives.TypeOf(QStringLiteral("/proc")), drives.TypeOf(QStringLiteral("/proc/")));
    EXPECT_EQ(drives.TypeOf(QStringLiteral("/proc/self/")), DriveType::NoRootDir);
    const DriveType rootType = drives.TypeOf(QStringLiteral("/"));
    // What kind of drive holds the root depends on the machine, so the test only rules out the two
    // values that mean no answer.
    EXPECT_NE(rootType, DriveType::NoRootDir);
    EXPECT_NE(rootType, DriveType::Unknown);
}

TEST(SimulatedDrivesTest, LongestRootWinsAndUnknownRootsHaveNoFacts) {
    SimulatedDrives drives;
    // The values are the type, the total bytes and the free bytes, filed under a root with its
    // final slash.
    drives.drives[QStringLiteral("/media/")] = {DriveType::Fixed, 1000, 500};
    drives.drives[QStringLiteral("/media/floppy/")] = {DriveType::Removable, 1457664, 1000};
    EXPECT_EQ(drives.DriveRoot(QStringLiteral("/media/floppy/ZANTO/a.bmp")),
              QStringLiteral("/media/floppy/"));
    EXPECT_EQ(drives.DriveRoot(QStringLiteral("/media/floppy")), QStringLiteral("/media/floppy/"));
    // The final slash keeps "/media/floppy/" from matching "/media/floppy2/x", so the shorter root
    // "/media/" is the one that fits.
    EXPECT_EQ(drives.DriveRoot(QStringLiteral("/media/floppy2/x")), QStringLiteral("/media/"));
    EXPECT_TRUE(drives.DriveRoot(QStringLiteral("/home/x")).isEmpty());
    EXPECT_EQ(drives.TypeOf(QStringLiteral("/media/floppy/")), DriveType::Removable);
    EXPECT_EQ(drives.TotalBytes(QStringLiteral("/media/floppy/")), 1457664);
    EXPECT_EQ(drives.TypeOf(QStringLiteral("/home/")), DriveType::NoRootDir);
    EXPECT_EQ(drives.FreeBytes(QStringLiteral("/home/")), -1);

    // Another disk goes in.
    drives.drives[QStringLiteral("/media/floppy/")].free = 1457000;
    // The figure is looked up at each query, so a changed entry counts at once.
    EXPECT_EQ(drives.FreeBytes(QStringLiteral("/media/floppy/")), 1457000);

    // This refuses drive queries whatever the path. The simulated table obeys it like the real
    // drives do: the entry still says 1457000, yet the answer is -1.
    ScopedFileFault fault([](FileOp op, const QString &) { return op == FileOp::DriveQuery; });
    EXPECT_EQ(drives.FreeBytes(QStringLiteral("/media/floppy/")), -1);
}
