/*
 * Wraps a few system calls so that an installed hook can make them fail or do less. Each wrapper
 * asks the hook through Asked, lets Apply turn the answer into errno or a smaller size, and only
 * then makes the real call. The hook is shared by all threads: a mutex guards it, and an atomic
 * flag spares the lock while none is set.
 */
#include "CallSeam.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <stdio.h>
#include <unistd.h>

namespace zanto {

namespace {

std::atomic<bool> hooked{false};

std::mutex &HookMutex() {
    static std::mutex mutex;
    return mutex;
}

CallFaultHook &Hook() {
    static CallFaultHook hook;
    return hook;
}

// What the seam says of a call: nothing (run it), an errno, or a smaller size.
std::optional<CallFault> Asked(SysCall call, const QString &path) {
    if (!hooked.load(std::memory_order_acquire))
        return std::nullopt;
    CallFaultHook hook;
    {
        // Copied under the lock but called outside it, so a hook may itself call SetCallFaultHook
        // without a deadlock, and replacing it leaves a running call its own copy.
        const std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    return hook ? hook(call, path) : std::nullopt;
}

// Applies a fault to a call of `size` bytes: false when it fails (errno set), else the size to do.
bool Apply(const std::optional<CallFault> &fault, size_t &size) {
    if (!fault)
        return true;
    if (fault->error != 0) {
        errno = fault->error;
        return false;
    }
    // Only ever lowers the size: of 4096 bytes asked, a `most` of 100 leaves 100, and one of 8192
    // leaves 4096.
    if (fault->most >= 0 && static_cast<std::uint64_t>(fault->most) < size)
        size = static_cast<size_t>(fault->most);
    return true;
}

} // namespace

void SetCallFaultHook(CallFaultHook hook) {
    const std::lock_guard lock(HookMutex());
    // Must come before the move, which may empty `hook`. A thread that already sees the flag waits
    // at the mutex for the new function.
    hooked.store(static_cast<bool>(hook), std::memory_order_release);
    Hook() = std::move(hook);
}

int SeamOpen(const QString &path, int flags, mode_t mode) {
    size_t none = 0;
    if (!Apply(Asked(SysCall::Open, path), none))
        return -1;
    return ::open(QFile::encodeName(path).constData(), flags, mode);
}

ssize_t SeamRead(int fd, void *buffer, size_t size, const QString &path) {
    if (!Apply(Asked(SysCall::Read, path), size))
        return -1;
    return ::read(fd, buffer, size);
}

ssize_t SeamWrite(int fd, const void *data, size_t size, const QString &path) {
    if (!Apply(Asked(SysCall::Write, path), size))
        return -1;
    return ::write(fd, data, size);
}

ssize_t SeamCopyRange(int in, int out, size_t size, const QString &target) {
    if (!Apply(Asked(SysCall::Write, target), size))
        return -1;
    // With null offsets the kernel uses and advances both files' own positions, so repeated calls
    // carry on where the last one stopped.
    return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}

int SeamRename(const QString &from, const QString &to, unsigned flags) {
    size_t none = 0;
    if (!Apply(Asked(SysCall::Rename, to), none))
        return -1;
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), flags);
}

} // namespace zanto
