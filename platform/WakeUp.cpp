/*
 * Wraps a non-blocking eventfd whose counter turns readable on a raise and unreadable again on a
 * take, so several raises before one take merge into a single wake-up.
 */
#include "WakeUp.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zanto {

WakeUpSignal::WakeUpSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeUpSignal::~WakeUpSignal() {
    if (fd_ >= 0)
        ::close(fd_);
}

void WakeUpSignal::Raise() {
    const eventfd_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeUpSignal::Take() {
    eventfd_t count = 0;
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool WakeUpSignal::TakeWithin(int milliseconds) {
    pollfd watched{fd_, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&watched, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    if (ready <= 0)
        return false;
    // Resets the counter; otherwise the next wait would return at once.
    Take();
    return true;
}

} // namespace zanto
