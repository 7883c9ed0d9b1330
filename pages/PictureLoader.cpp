/*
 * Runs readings on a private thread pool and queues each result back to the loader's own thread.
 * The caller, the task and the queued result share one DecodeStop, tested before reading and again
 * before `done`; requests_ holds it weakly, so finished requests can expire.
 */
#include "PictureLoader.h"

#include "PictureConversion.h"

#include <QMetaObject>

#include <algorithm>
#include <limits>

namespace zanto {

PictureLoader::PictureLoader(int threads, QObject *parent, Reader reader)
    : QObject(parent), reader_(reader ? std::move(reader) : Reader(ReadStoredPicture)) {
    pool_.setMaxThreadCount(threads);
}

// The order matters: running readers are told to stop, waiting tasks are dropped, and then the
// wait keeps tasks from using a loader that is gone.
PictureLoader::~PictureLoader() {
    StopAll();
    pool_.clear();
    pool_.waitForDone();
}

std::shared_ptr<DecodeStop> PictureLoader::Load(const QString &path, QSize box, Done done) {
    auto stop = std::make_shared<DecodeStop>();
    std::erase_if(requests_, [](const std::weak_ptr<DecodeStop> &request) { return request.expired(); });
    requests_.push_back(stop);
    // The newest request first: the rows and the picture the user looks at now.
    newest_ = newest_ == std::numeric_limits<int>::max() ? 0 : newest_ + 1;
    // A higher priority starts sooner; after the largest int the count begins again at 0.
    pool_.start(
        [this, reader = reader_, path, box, stop, done = std::move(done)] {
            if (stop->IsStopped())
                return;
            DecodedPicture picture = reader(path, box, *stop);
            // Queued to this object: dropped when it is gone by then.
            QMetaObject::invokeMethod(
                this,
                [stop, done, picture = std::move(picture)] {
                    if (!stop->IsStopped())
                        done(picture);
                },
                Qt::QueuedConnection);
        },
        newest_);
    return stop;
}

void PictureLoader::StopAll() {
    for (const std::weak_ptr<DecodeStop> &request : requests_)
        if (const std::shared_ptr<DecodeStop> stop = request.lock())
            stop->Stop();
    requests_.clear();
}

} // namespace zanto
