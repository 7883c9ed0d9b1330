#pragma once
// The worker that copies one file, replacing the target, on a thread of its own. It never throws
// out of its thread: it keeps its outcome (copied, or the reason it failed) for the side that waits.
//
// One owner makes it, starts it, waits for it and releases it; the outcome may be read only after
// the thread finished, and the object is released only after that. CopyAndWait does all of this: it
// waits a few milliseconds for the worker directly, then in a local event loop that ends when the
// worker signals, so the caller's window repaints and its buttons answer while a long file is copied.
// The worker runs no event loop of its own.
#include "WakeUp.h"

#include <QString>
#include <QThread>
#include <atomic>

namespace zanto {

struct CopyResult {
    bool copied = false;
    QString error; // why the copy failed, as the system tells it; empty when copied
};

class TCopyThread : public QThread {
    Q_OBJECT
public:
    TCopyThread(QString sourceFile, QString targetFile);
    ~TCopyThread() override;
    TCopyThread(const TCopyThread &) = delete;
    TCopyThread &operator=(const TCopyThread &) = delete;

    // True once the copy has ended; Result() is valid from then on.
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    CopyResult Result() const;

    // Copies `source` to `target` on a new worker and returns its outcome once it has ended.
    static CopyResult CopyAndWait(const QString &source, const QString &target);

protected:
    void run() override;

private:
    const QString SourceFile;
    const QString TargetFile;
    CopyResult result_;
    std::atomic<bool> finished_{false};
    WakeUpSignal ended_; // raised as the last step of the copy
};

} // namespace zanto
