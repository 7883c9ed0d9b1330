#include "ChildProcess.h"

#include "Descriptor.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace zanto {

namespace {

// How often a running child's caller is asked whether to stop it.
constexpr int PollIntervalMs = 5;

qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

pid_t Spawn(const QByteArray &program, const std::vector<QByteArray> &arguments, int outputFd) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    // Nothing of the parent's but the standard streams reaches the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

// Waits for the child to end; with `now` false only looks. True once it has ended.
bool Reap(pid_t pid, bool now, ChildRun &run) {
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t got = ::wait4(pid, &status, now ? 0 : WNOHANG, &usage);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            return false;
        if (got == pid) {
            run.peakMemoryKb = usage.ru_maxrss;
            if (WIFEXITED(status) && run.end == ChildRun::End::NotStarted) {
                run.end = ChildRun::End::Exited;
                run.exitCode = WEXITSTATUS(status);
            } else if (run.end == ChildRun::End::NotStarted) {
                run.end = ChildRun::End::Signalled;
            }
        }
        return true;
    }
}

} // namespace

ChildRun RunChild(const QString &program, const QStringList &arguments, qint64 timeLimitMs,
                  qint64 maxOutputBytes, const std::function<bool()> &stopped) {
    ChildRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    Descriptor readEnd(pipeFds[0]);
    Descriptor writeEnd(pipeFds[1]);
    std::vector<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    const pid_t pid = Spawn(QFile::encodeName(program), encoded, writeEnd.Get());
    ::close(writeEnd.Release());
    if (pid < 0)
        return run;

    const qint64 deadline = SteadyMs() + timeLimitMs;
    const auto kill = [&](ChildRun::End why) {
        run.end = why;
        ::kill(pid, SIGKILL);
    };
    bool open = true;
    bool ended = false;
    while (!ended) {
        if (stopped && stopped()) {
            kill(ChildRun::End::Stopped);
            break;
        }
        if (SteadyMs() >= deadline) {
            kill(ChildRun::End::TimedOut);
            break;
        }
        if (!open) {
            // Its output is closed: it is ending, or keeps running without anything more to say.
            ended = Reap(pid, false, run);
            if (!ended)
                ::usleep(PollIntervalMs * 1000);
            continue;
        }
        pollfd watched{readEnd.Get(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, PollIntervalMs);
        if (ready < 0 && errno != EINTR) {
            kill(ChildRun::End::Signalled);
            break;
        }
        if (ready <= 0)
            continue;
        char chunk[65536];
        const ssize_t got = ::read(readEnd.Get(), chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            open = false;
            continue;
        }
        if (run.output.size() + got > maxOutputBytes) {
            kill(ChildRun::End::OutputTooLong);
            break;
        }
        run.output.append(chunk, got);
    }
    if (!ended)
        Reap(pid, true, run);
    // Only a child that ended by itself has said anything.
    if (run.end != ChildRun::End::Exited)
        run.output.clear();
    return run;
}

qint64 OwnAddressSpace() {
    // The first field of statm: the pages of the whole address space.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong(&ok);
    return ok ? pages * ::sysconf(_SC_PAGESIZE) : -1;
}

bool LimitOwnMemory(qint64 bytes) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Writing past the file limit (a redirected standard error) fails rather than kills.
    ::signal(SIGXFSZ, SIG_IGN);
    // Threads share one arena rather than each reserving its own 64 MB of address space.
    mallopt(M_ARENA_MAX, 1);
    const rlimit noCore{0, 0};
    const rlimit noFile{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &noFile);
    const qint64 now = OwnAddressSpace();
    if (now < 0)
        return false;
    const rlimit space{rlim_t(now + bytes), rlim_t(now + bytes)};
    return ::setrlimit(RLIMIT_AS, &space) == 0;
}

} // namespace zanto
