/*
 * Polls every 250 ms whether the watched preview still runs, and calls `ended_` once it does not.
 */
#include "PreviewWatch.h"

#include "SaverStore.h"

namespace zanto {

namespace {
constexpr int WatchMs = 250;
} // namespace

PreviewWatch::PreviewWatch(QObject *parent, std::function<void()> ended)
    : QObject(parent), ended_(std::move(ended)) {
    timer_.setInterval(WatchMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (PreviewRunning(processId_))
            return;
        // Stopped and cleared before the callback, so a Watch call made from it stays in force.
        timer_.stop();
        processId_ = 0;
        ended_();
    });
}

void PreviewWatch::Watch(qint64 processId) {
    processId_ = processId;
    if (processId > 0)
        timer_.start();
}

} // namespace zanto
