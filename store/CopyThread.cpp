#include "CopyThread.h"

#include "FileSystem.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <cerrno>
#include <exception>

namespace zanto {

namespace {

// The worker runs no event loop of its own, so it needs no event sources.
class NoEventsDispatcher : public QAbstractEventDispatcher {
public:
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier *) override {}
    void unregisterSocketNotifier(QSocketNotifier *) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject *) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject *) override { return false; }
    QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

// A copy that ends within this time costs the window no frame: it is waited for directly.
constexpr int DirectWaitMilliseconds = 4;

CopyResult CopyOne(const QString &source, const QString &target, Durability durability,
                   const std::atomic<bool> &cancel) {
    CopyResult result;
    try {
        errno = 0;
        result.copied = CopyFileReplace(source, target, &cancel, durability);
        const int code = errno;
        if (!result.copied && code != 0)
            result.error = qt_error_string(code);
    } catch (const std::exception &error) {
        result = {false, QString::fromLocal8Bit(error.what())};
    } catch (...) {
        result = {false, QString()};
    }
    return result;
}

} // namespace

TCopyThread::TCopyThread() = default;

TCopyThread::~TCopyThread() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cancel_ = true;
    wake_.notify_one();
    wait();
    // The thread's last step was to let go of the mutex; taking it once more shows a thread checker,
    // which cannot see how QThread::wait learns of the end, that the thread is done with the object.
    const std::lock_guard lock(mutex_);
}

void TCopyThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
        if (quit_)
            return;
        const Job job = std::move(*job_);
        job_.reset();
        lock.unlock();
        CopyResult result = CopyOne(job.source, job.target, job.durability, cancel_);
        lock.lock();
        ended_ = std::move(result);
        endedSignal_.Raise();
    }
}

CopyResult TCopyThread::CopyAndWait(const QString &source, const QString &target, Durability durability) {
    if (busy_ || !endedSignal_.Valid())
        return {false, QStringLiteral("The copy worker is busy")};
    busy_ = true;
    if (!isRunning()) {
        setEventDispatcher(new NoEventsDispatcher); // the thread deletes it when it ends
        start();
    }
    cancel_.store(false, std::memory_order_relaxed);
    {
        const std::lock_guard lock(mutex_);
        job_ = Job{source, target, durability};
    }
    wake_.notify_one();
    // Without an application object there are no window messages to handle: block on the worker.
    const int direct = QCoreApplication::instance() != nullptr ? DirectWaitMilliseconds : -1;
    if (!endedSignal_.TakeWithin(direct)) {
        bool signalled = false;
        QEventLoop loop;
        QSocketNotifier ended(endedSignal_.Descriptor(), QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, &loop, [this, &loop, &signalled] {
            endedSignal_.Take();
            signalled = true;
            loop.quit();
        });
        loop.exec();
        // A loop ended otherwise (the program quitting) still waits for this copy's outcome.
        if (!signalled)
            endedSignal_.TakeWithin(-1);
    }
    CopyResult result;
    {
        const std::lock_guard lock(mutex_);
        result = ended_.value_or(CopyResult{false, QStringLiteral("The copy has not ended")});
        ended_.reset();
    }
    busy_ = false;
    return result;
}

} // namespace zanto
