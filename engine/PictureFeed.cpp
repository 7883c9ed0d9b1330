#include "PictureFeed.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace zanto {

PictureFeed::PictureFeed(int count, QSize size, Decoder decoder, Mode mode, qint64 timeLimitMs, Order order)
    : count_(std::max(0, count)), size_(size), decoder_(std::move(decoder)), mode_(mode),
      timeLimitMs_(timeLimitMs), order_(std::move(order)), broken_(size_t(count_), false) {
    if (mode_ == Mode::Background && count_ > 0)
        worker_ = std::thread([this] { Work(); });
}

PictureFeed::~PictureFeed() {
    if (!worker_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        if (working_)
            working_->Stop();
    }
    wake_.notify_all();
    worker_.join();
}

bool PictureFeed::NextCandidate(int &index) {
    if (order_) {
        // Twice the count holds every picture at least once.
        for (int tries = 0; tries < 2 * count_; ++tries) {
            const int candidate = order_();
            if (candidate >= 0 && candidate < count_ && !broken_[size_t(candidate)]) {
                index = candidate;
                return true;
            }
        }
        return false;
    }
    for (int tries = 0; tries < count_; ++tries) {
        const int candidate = cursor_;
        cursor_ = (cursor_ + 1) % count_;
        if (!broken_[size_t(candidate)]) {
            index = candidate;
            return true;
        }
    }
    return false;
}

PictureFeed::Status PictureFeed::Next(QImage &picture, int &index) {
    return mode_ == Mode::Immediate ? NextImmediate(picture, index) : NextInBackground(picture, index);
}

PictureFeed::Status PictureFeed::NextImmediate(QImage &picture, int &index) {
    if (!ahead_)
        Prefetch();
    if (!ahead_)
        return Status::Exhausted;
    picture = std::move(ahead_->image);
    index = ahead_->index;
    ahead_.reset();
    return Status::Ready;
}

void PictureFeed::Prefetch() {
    if (mode_ == Mode::Background) {
        if (inFlight_.index < 0)
            Request();
        return;
    }
    int candidate = -1;
    while (!ahead_ && NextCandidate(candidate)) {
        DecodeStop stop(timeLimitMs_);
        stop.Start();
        QImage image = decoder_(candidate, size_, stop);
        if (image.isNull())
            broken_[size_t(candidate)] = true;
        else
            ahead_ = Result{candidate, std::move(image), nullptr};
    }
}

// Asks the worker for the next candidate; false when every picture is passed over.
bool PictureFeed::Request() {
    int candidate = -1;
    if (!NextCandidate(candidate))
        return false;
    inFlight_ = {candidate, std::make_shared<DecodeStop>(timeLimitMs_)};
    {
        std::lock_guard lock(mutex_);
        queued_ = inFlight_;
    }
    wake_.notify_all();
    return true;
}

PictureFeed::Status PictureFeed::NextInBackground(QImage &picture, int &index) {
    // Each turn either answers or passes one picture over for good, so this ends.
    for (;;) {
        if (inFlight_.index < 0 && !Request())
            return Status::Exhausted;
        std::optional<Result> result;
        {
            std::lock_guard lock(mutex_);
            if (done_ && done_->stop == inFlight_.stop)
                result.swap(done_);
        }
        if (!result) {
            if (!inFlight_.stop->IsStopped())
                return Status::Pending;
            // Too long: passed over, whether or not its decoder has noticed yet.
            inFlight_.stop->Stop();
            broken_[size_t(inFlight_.index)] = true;
            inFlight_ = {};
            continue;
        }
        inFlight_ = {};
        if (result->image.isNull()) {
            broken_[size_t(result->index)] = true;
            continue;
        }
        picture = std::move(result->image);
        index = result->index;
        // The next one is decoded when Prefetch asks (once the change has ended), so that no third
        // picture is held while two are changing.
        return Status::Ready;
    }
}

namespace {

// Decoding ahead has the whole stand time; it yields to the frames of a running transition.
void LowerThisThreadsPriority() {
#ifdef __linux__
    constexpr int NiceSteps = 5;
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(19, nice + NiceSteps));
#endif
}

} // namespace

void PictureFeed::Work() {
    LowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || queued_.has_value(); });
        if (quit_)
            return;
        const Job job = *queued_;
        queued_.reset();
        working_ = job.stop;
        lock.unlock();
        job.stop->Start();
        QImage image = job.stop->IsStopped() ? QImage() : decoder_(job.index, size_, *job.stop);
        lock.lock();
        working_.reset();
        done_ = Result{job.index, std::move(image), job.stop};
    }
}

} // namespace zanto
