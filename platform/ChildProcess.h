#pragma once
// Runs one of our own programs as a child process whose output is all that comes back: it is
// started without a shell, with nothing to read and only the standard error stream shared, and is
// killed at once when its time is up, when its output grows past a limit or when its caller stops
// it. The child is expected to limit its own memory before it touches anything it was sent (see
// LimitOwnMemory). Blocking: call it from a worker thread. Nothing here throws.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace zanto {

struct ChildRun {
    enum class End {
        Exited,        // it ended by itself: exitCode holds its code
        Signalled,     // a signal ended it (a crash, or a limit of its own)
        TimedOut,      // killed at its time limit
        Stopped,       // killed because its caller stopped it
        OutputTooLong, // killed when its output passed the limit
        NotStarted,    // it could not be started
    };
    End end = End::NotStarted;
    int exitCode = -1;
    QByteArray output;       // what it wrote to its standard output
    qint64 peakMemoryKb = 0; // the largest resident size it reached
};

// Runs `program` with `arguments` for at most `timeLimitMs`, reading at most `maxOutputBytes` of its
// output; `stopped` is asked every few milliseconds, and true kills it. Returns once the child is
// gone.
ChildRun RunChild(const QString &program, const QStringList &arguments, qint64 timeLimitMs,
                  qint64 maxOutputBytes, const std::function<bool()> &stopped);

// For the child: limits this process to `bytes` of address space more than it holds now, to no core
// file, to no file written and to one memory arena, and makes it die with its parent. False when
// the limit could not be set.
bool LimitOwnMemory(qint64 bytes);
// The child's own address space now, in bytes; -1 when unknown.
qint64 OwnAddressSpace();

} // namespace zanto
