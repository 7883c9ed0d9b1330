#pragma once
// The worker that copies files for the copy engine, one at a time, on one thread of its own that
// lives as long as the object (started at the first copy). It never throws out of its thread: it
// keeps each copy's outcome (copied, or the reason it failed) for the side that waits.
//
// CopyAndWait hands the worker one file and waits for its outcome: a few milliseconds directly on
// the worker, then in a local event loop that ends when the worker signals, so the caller's window
// repaints and its buttons answer while a long file is copied. Cancel, called from such a button,
// cuts the running copy short. The worker runs no event loop of its own.
//
// Thread: CopyAndWait and Cancel on the owner's thread only; one copy at a time.
#include "FileSystem.h"
#include "WakeUp.h"

#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace zanto {

struct CopyResult {
    bool copied = false;
    QString error; // why the copy failed, as the system tells it; empty when copied or not told
};

class TCopyThread : public QThread {
    Q_OBJECT
public:
    TCopyThread();
    ~TCopyThread() override; // ends the thread after the copy under way
    TCopyThread(const TCopyThread &) = delete;
    TCopyThread &operator=(const TCopyThread &) = delete;

    // Copies `source` to `target` on the worker, replacing the target (CopyFileReplace), and returns
    // the outcome once the copy has ended.
    CopyResult CopyAndWait(const QString &source, const QString &target,
                           Durability durability = Durability::Flushed);
    // Cuts the copy under way short: it ends within a chunk, leaving the old target. The next copy
    // runs as usual.
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }

protected:
    void run() override;

private:
    struct Job {
        QString source;
        QString target;
        Durability durability = Durability::Flushed;
    };

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;          // the copy handed over, until the worker takes it
    std::optional<CopyResult> ended_; // its outcome, until the waiting side takes it
    bool quit_ = false;
    bool busy_ = false; // a CopyAndWait is waiting (a nested one is refused)
    std::atomic<bool> cancel_{false};
    WakeUpSignal endedSignal_; // raised after each copy
};

} // namespace zanto
