/*
 * Runs a program as a child and exchanges length-prefixed messages with it over a socket pair. In
 * the parent, Start spawns the child and Ask sends one request and collects one reply; any result
 * but Replied kills and reaps the child, so a later Ask on the same object gives Died at once. In
 * the child, ReadRequest and WriteReply handle the other end in the same framing, and
 * LimitOwnMemory sets limits on the process itself. `ended_` records that the child is gone and
 * its process id must not be used again.
 */
#include "ChildProcess.h"

#include "Descriptor.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace zanto {

namespace {

// How often a waiting caller is asked whether to stop.
constexpr int PollIntervalMs = 5;
// Must stay the size of the quint32 that Framed writes and both readers decode.
constexpr int LengthBytes = 4;

// A steady clock, so that setting the system time neither shortens nor stretches a deadline.
qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// `argv` only points into `program` and `arguments`, so both must live until posix_spawn returns.
// Gives -1 on failure.
pid_t Spawn(const QByteArray &program, const std::vector<QByteArray> &arguments, int socket) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The actions run in the order added: the socket is copied to both standard streams before the
    // close below shuts the original. The copies do not inherit its close-on-exec flag.
    posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
    // Nothing of the parent's but the standard streams reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals survive an exec, so without these two settings the child would
    // start with whatever the parent had blocked or ignored.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

bool SendAll(int fd, const char *data, qint64 size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
        // whole process. A send may take only part of the data, hence the loop.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// A message of 3 bytes becomes 7: 0, 0, 0, 3 and then the message. An empty one is four zero
// bytes.
QByteArray Framed(const QByteArray &message) {
    QByteArray framed(LengthBytes, '\0');
    qToBigEndian<quint32>(quint32(message.size()), framed.data());
    return framed + message;
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const QString &program, const QStringList &arguments) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    Descriptor parentEnd(ends[0]);
    // The parent must not keep this end open: recv reports the end of the stream only when every
    // copy of it is closed, and Ask learns of the child's death that way.
    const Descriptor childEnd(ends[1]);
    std::vector<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    const pid_t pid = Spawn(QFile::encodeName(program), encoded, childEnd.Get());
    if (pid < 0)
        return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, parentEnd.Release()));
}

ChildProcess::~ChildProcess() {
    Kill();
    ::close(socket_);
}

// Does nothing once the child is reaped, since the system may have given its process id to another
// process by then.
void ChildProcess::Kill() {
    if (ended_)
        return;
    ::kill(pid_t(pid_), SIGKILL);
    while (::waitpid(pid_t(pid_), nullptr, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
}

bool ChildProcess::HasEnded() {
    if (!ended_) {
        pid_t got = -1;
        while ((got = ::waitpid(pid_t(pid_), nullptr, WNOHANG)) < 0 && errno == EINTR) {
        }
        // waitpid gives 0 while the child runs and its id when it has just been reaped. An error
        // also counts as ended, as there is no child left to wait for.
        ended_ = got != 0;
    }
    return ended_;
}

ChildProcess::End ChildProcess::Ask(const QByteArray &request, qint64 timeLimitMs, qint64 maxReplyBytes,
                                    const std::function<bool()> &stopped, QByteArray &reply) {
    reply.clear();
    const auto fail = [this, &reply](End why) {
        Kill();
        reply.clear();
        return why;
    };
    if (ended_ || !SendAll(socket_, Framed(request).constData(), request.size() + LengthBytes))
        return fail(End::Died);
    const qint64 deadline = SteadyMs() + timeLimitMs;
    QByteArray received;
    qint64 length = -1;
    for (;;) {
        // Asked before the deadline is checked, so a caller that stopped waiting gets Stopped even
        // when the time is up too. The short poll below brings the loop back here every few
        // milliseconds.
        if (stopped && stopped())
            return fail(End::Stopped);
        if (SteadyMs() >= deadline)
            return fail(End::TimedOut);
        pollfd watched{socket_, POLLIN, 0};
        const int ready = ::poll(&watched, 1, PollIntervalMs);
        if (ready < 0 && errno != EINTR)
            return fail(End::Died);
        if (ready <= 0)
            continue;
        char chunk[65536];
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return fail(End::Died);
        received.append(chunk, got);
        // The length stays -1 until all four bytes are in, as the stream may split them. For a
        // reply of 10 bytes, 12 received means waiting on, 14 is whole and 15 is too much.
        if (length < 0 && received.size() >= LengthBytes) {
            length = qFromBigEndian<quint32>(received.constData());
            // Judged from the announced length, before the reply's body is gathered.
            if (length > maxReplyBytes)
                return fail(End::ReplyTooLong);
        }
        if (length >= 0 && received.size() > LengthBytes + length)
            return fail(End::Died); // more than one reply: it speaks out of turn
        if (length >= 0 && received.size() == LengthBytes + length) {
            reply = received.mid(LengthBytes);
            return End::Replied;
        }
    }
}

// Also true when the parent has closed its end, as poll reports that too; the read that follows
// then finds the end of the stream.
bool AwaitRequest(qint64 ms) {
    pollfd watched{STDIN_FILENO, POLLIN, 0};
    int ready = -1;
    while ((ready = ::poll(&watched, 1, int(ms))) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// `idleMs` covers only the wait for the first bytes; after that the reads block until the message
// is whole or the parent is gone. A request refused for its length stays unread in the stream, so
// no further request can be read after it.
std::optional<QByteArray> ReadRequest(qint64 idleMs, qint64 maxBytes) {
    if (!AwaitRequest(idleMs))
        return std::nullopt;
    const auto readExactly = [](char *into, qint64 count) {
        while (count > 0) {
            const ssize_t n = ::read(STDIN_FILENO, into, size_t(count));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            into += n;
            count -= n;
        }
        return true;
    };
    char head[LengthBytes];
    if (!readExactly(head, LengthBytes))
        return std::nullopt;
    const qint64 length = qFromBigEndian<quint32>(head);
    // Checked before the buffer is made, so the announced length cannot ask for more memory than
    // `maxBytes`.
    if (length > maxBytes)
        return std::nullopt;
    QByteArray request(length, '\0');
    if (!readExactly(request.data(), length))
        return std::nullopt;
    return request;
}

bool WriteReply(const QByteArray &reply) {
    const QByteArray framed = Framed(reply);
    // send works on standard output only because Start made it a socket; on a file or terminal it
    // fails.
    return SendAll(STDOUT_FILENO, framed.constData(), framed.size());
}

qint64 OwnAddressSpace() {
    // The first field of statm: the pages of the whole address space.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    // With pages of 4096 bytes, a first field of 2500 gives 10240000. An empty line fails the
    // conversion and gives -1.
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong(&ok);
    return ok ? pages * ::sysconf(_SC_PAGESIZE) : -1;
}

bool LimitOwnMemory(qint64 bytes) {
    // Writing past the file limit (a redirected standard error) fails rather than kills.
    ::signal(SIGXFSZ, SIG_IGN);
    // Threads share one arena rather than each reserving its own 64 MB of address space.
    mallopt(M_ARENA_MAX, 1);
    const rlimit noCore{0, 0};
    // A file limit of zero does not touch sockets, so WriteReply still works.
    const rlimit noFile{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &noFile);
    const qint64 now = OwnAddressSpace();
    if (now < 0)
        return false;
    // RLIMIT_AS counts what is already mapped, so the allowance goes on top: with 50 MB in use and
    // 200 MB given, the limit is 250 MB. The hard limit is lowered as well, so an unprivileged
    // process cannot raise it again.
    const rlimit space{rlim_t(now + bytes), rlim_t(now + bytes)};
    return ::setrlimit(RLIMIT_AS, &space) == 0;
}

} // namespace zanto
