#include "CopyThread.h"

#include "FileSystem.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <cerrno>
#include <exception>
#include <memory>

namespace zanto {

namespace {

// The worker runs no event loop of its own, so it needs no event sources; without this, every worker
// would make and drop a full dispatcher.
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

constexpr int DirectWaitMilliseconds = 4;

} // namespace

TCopyThread::TCopyThread(QString sourceFile, QString targetFile)
    : SourceFile(std::move(sourceFile)), TargetFile(std::move(targetFile)) {}

TCopyThread::~TCopyThread() {
    wait();
}

CopyResult TCopyThread::Result() const {
    return Finished() ? result_ : CopyResult{false, QStringLiteral("The copy has not ended")};
}

void TCopyThread::run() {
    CopyResult result;
    try {
        errno = 0;
        result.copied = CopyFileReplace(SourceFile, TargetFile);
        const int code = errno;
        if (!result.copied && code != 0)
            result.error = qt_error_string(code);
    } catch (const std::exception &error) {
        result = {false, QString::fromLocal8Bit(error.what())};
    } catch (...) {
        result = {false, QString()};
    }
    result_ = std::move(result);
    finished_.store(true, std::memory_order_release);
    ended_.Raise();
}

CopyResult TCopyThread::CopyAndWait(const QString &source, const QString &target) {
    const auto worker = std::make_unique<TCopyThread>(source, target);
    worker->setEventDispatcher(new NoEventsDispatcher);
    worker->start();
    // Without an application object there are no window messages to handle: block on the worker.
    // A copy that ends within a few milliseconds costs the window no frame: wait for it directly.
    if (QCoreApplication::instance() != nullptr && worker->ended_.Valid() &&
        !worker->ended_.TakeWithin(DirectWaitMilliseconds)) {
        QEventLoop loop;
        QSocketNotifier ended(worker->ended_.Descriptor(), QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, &loop, [&loop, &worker] {
            worker->ended_.Take();
            loop.quit();
        });
        loop.exec();
    }
    worker->wait();
    return worker->Result();
}

} // namespace zanto
