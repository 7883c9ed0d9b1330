/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes in a non-blocking pipe, since a signal handler may
 * call little beyond functions such as write. CatchEndSignals has to run first; after it,
 * EndSignalCame polls the read end, or OnEndSignal lets the event loop watch it.
 */
#include "EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zanto {

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void NoteEndSignal(int) {
    // write may change errno, which would mislead the code that the signal interrupted.
    const int savedErrno = errno;
    const char byte = 1;
    // The pipe does not block: when it is full, a signal is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool CatchEndSignals() {
    if (signalPipe[0] >= 0)
        return true;
    // The pipe is made before the handlers are installed, so a handler has a valid descriptor from
    // its first call.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

bool EndSignalCame() {
    static bool came = false;
    char bytes[16];
    while (!came && signalPipe[0] >= 0 && ::read(signalPipe[0], bytes, sizeof bytes) > 0)
        came = true;
    return came;
}

void OnEndSignal(QObject *context, std::function<void()> end) {
    if (signalPipe[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, end = std::move(end)] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        notifier->setEnabled(false);
        end();
    });
}

} // namespace zanto
