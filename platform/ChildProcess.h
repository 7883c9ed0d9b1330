#pragma once
// One of our own programs run as a child process that answers requests: it is started without a
// shell, its standard input and output are one local socket to its parent, its standard error is
// the parent's, and nothing else of the parent reaches it. Each request and each reply is a
// message: its length (four bytes, most significant first), then its bytes. A child is killed at
// once when a reply takes longer than its time limit, grows past its size limit or its caller
// stops waiting; a child no longer wanted is killed and reaped. The child is expected to limit its
// own memory before it reads a request (LimitOwnMemory). Blocking: use it from one worker thread at
// a time. Nothing here throws.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zanto {

class ChildProcess {
public:
    enum class End {
        Replied,      // the reply came whole
        Died,         // the child ended (a crash, or a limit of its own) before its reply was whole
        TimedOut,     // killed at the time limit
        Stopped,      // killed because its caller stopped waiting
        ReplyTooLong, // killed when its reply would pass the size limit
    };

    // The child running `program` with `arguments`; nothing when it cannot be started.
    static std::unique_ptr<ChildProcess> Start(const QString &program, const QStringList &arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Sends `request` and waits for the reply, at most `timeLimitMs` and `maxReplyBytes`; `stopped`
    // is asked every few milliseconds, and true kills the child. Anything but Replied leaves the
    // child killed and reaped.
    End Ask(const QByteArray &request, qint64 timeLimitMs, qint64 maxReplyBytes,
            const std::function<bool()> &stopped, QByteArray &reply);
    // Whether the child has ended (it is reaped then).
    bool HasEnded();
    qint64 ProcessId() const { return pid_; }

private:
    ChildProcess(qint64 pid, int socket) : pid_(pid), socket_(socket) {}
    void Kill();

    qint64 pid_;
    int socket_;
    bool ended_ = false;
};

// For the child: whether its parent has sent something (or gone) within `ms`.
bool AwaitRequest(qint64 ms);
// For the child: the next request from its parent, waiting at most `idleMs`; nothing when none
// came in that time, the parent has gone, or the request is longer than `maxBytes`.
std::optional<QByteArray> ReadRequest(qint64 idleMs, qint64 maxBytes);
// For the child: sends its reply. False when the parent has gone.
bool WriteReply(const QByteArray &reply);
// For the child: limits this process to `bytes` of address space more than it holds now, to no core
// file, to no file written and to one memory arena. False when the limit could not be set.
bool LimitOwnMemory(qint64 bytes);
// The address space of this process now, in bytes; -1 when unknown.
qint64 OwnAddressSpace();

} // namespace zanto
