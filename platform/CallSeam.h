#pragma once
// The system-call seam of the file routines: each open, read, write (a copy by the kernel counts as
// a write) and rename they make asks it first, so that a test can make that call fail with any errno
// (EINTR among them, which every routine takes as "try again"), or make a read or a write do fewer
// bytes than asked. Without a hook the calls go straight to the system, at the cost of one atomic
// load. The hook may be asked on any thread.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace zanto {

enum class SysCall { Open, Read, Write, Rename };
struct CallFault {
    int error = 0;          // the call fails with this errno; 0: it runs
    std::int64_t most = -1; // a read or write that runs does at most this many bytes; -1: all
};
using CallFaultHook = std::function<std::optional<CallFault>(SysCall call, const QString &path)>;
void SetCallFaultHook(CallFaultHook hook); // empty hook: no faults

// The calls, each asked of the seam first with the path it concerns (for reads and writes, the file's).
int SeamOpen(const QString &path, int flags, mode_t mode = 0);
ssize_t SeamRead(int fd, void *buffer, size_t size, const QString &path);
ssize_t SeamWrite(int fd, const void *data, size_t size, const QString &path);
ssize_t SeamCopyRange(int in, int out, size_t size, const QString &target);
// renameat2 with `flags` (0: rename), the seam asked with the target.
int SeamRename(const QString &from, const QString &to, unsigned flags = 0);

} // namespace zanto
