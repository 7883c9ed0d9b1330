#pragma once
// Hands a show its pictures decoded, in their order, round and round, one ahead of the show. A
// picture that cannot be decoded, or whose decoding runs past the time limit, is passed over for
// good.
//
// Threads: in the background mode one worker thread of the feed's own decodes, so the thread that
// asks (the window's) never waits on a file or a decoder: Next() answers at once, Pending while the
// picture is not ready. In the immediate mode (frames rendered to files) Next() decodes on the
// calling thread. All calls come from one thread. Destroying the feed stops the decoding under way
// (it ends at its next read of the file) and waits for the worker.
#include "PictureDecoder.h"

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zanto {

class PictureFeed {
public:
    // Decodes picture `index` fitted to `size`; null on failure. Runs on the worker in the
    // background mode, and should end soon once `stop` says so.
    using Decoder = std::function<QImage(int index, QSize size, const DecodeStop &stop)>;
    enum class Mode { Immediate, Background };
    enum class Status { Ready, Pending, Exhausted };
    // The index of the picture that comes next, each picture at least once in any 2 × `count` turns
    // in a row (a shuffled show); empty: 0, 1, ... round and round.
    using Order = std::function<int()>;
    static constexpr qint64 DefaultTimeLimitMs = PictureTimeLimitMs;

    PictureFeed(int count, QSize size, Decoder decoder, Mode mode, qint64 timeLimitMs = DefaultTimeLimitMs,
                Order order = {});
    ~PictureFeed();
    PictureFeed(const PictureFeed &) = delete;
    PictureFeed &operator=(const PictureFeed &) = delete;

    // The next picture that decodes, with its index; Exhausted when none of them does.
    Status Next(QImage &picture, int &index);
    // Starts on the picture after the one taken last, so that it is ready when it is asked for.
    void Prefetch();

private:
    struct Job {
        int index = -1;
        std::shared_ptr<DecodeStop> stop;
    };
    struct Result {
        int index = -1;
        QImage image;
        std::shared_ptr<DecodeStop> stop;
    };

    bool NextCandidate(int &index);
    Status NextImmediate(QImage &picture, int &index);
    Status NextInBackground(QImage &picture, int &index);
    bool Request();
    void Work();

    const int count_;
    const QSize size_;
    const Decoder decoder_;
    const Mode mode_;
    const qint64 timeLimitMs_;
    const Order order_;
    std::vector<bool> broken_;
    int cursor_ = 0;
    std::optional<Result> ahead_; // immediate mode: decoded by Prefetch()
    Job inFlight_;                // background mode: asked of the worker, not yet taken

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> queued_;
    std::shared_ptr<DecodeStop> working_;
    std::optional<Result> done_;
    bool quit_ = false;
    std::thread worker_;
};

} // namespace zanto
