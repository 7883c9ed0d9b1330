#include "CopyThread.h"

#include "FileSystem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cerrno>
#include <exception>
#include <memory>

namespace zanto {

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
}

CopyResult TCopyThread::CopyAndWait(const QString &source, const QString &target) {
    const auto worker = std::make_unique<TCopyThread>(source, target);
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Without an application object there are no window messages to handle: block on the worker.
    if (QCoreApplication::instance() != nullptr)
        loop.exec();
    worker->wait();
    return worker->Result();
}

} // namespace zanto
