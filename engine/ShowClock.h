#pragma once
// Show time in milliseconds since the show began. A live window reads the wall clock; rendering
// frames to files counts frames, so its output does not depend on how fast the machine is.
//
// FrameRhythm keeps a live window's frames on a steady grid (one frame each refresh interval)
// while a transition runs, so frame gaps stay even however long a paint takes.
#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace zanto {

class ShowClock {
public:
    virtual ~ShowClock() = default;
    virtual qint64 NowMs() const = 0;
    // The same time in microseconds, for frame pacing.
    virtual qint64 NowUs() const { return NowMs() * 1000; }
};

class LiveClock final : public ShowClock {
public:
    LiveClock() { timer_.start(); }
    qint64 NowMs() const override { return timer_.elapsed(); }
    qint64 NowUs() const override { return timer_.nsecsElapsed() / 1000; }

private:
    QElapsedTimer timer_;
};

class FrameClock final : public ShowClock {
public:
    explicit FrameClock(double framesPerSecond) : fps_(framesPerSecond) {}
    void SetFrame(qint64 frame) { frame_ = frame; } // 0 for the first frame
    qint64 NowMs() const override { return std::llround(double(frame_) * 1000.0 / fps_); }

private:
    double fps_;
    qint64 frame_ = 0;
};

// Frame n of a run falls at start + n * interval (microseconds). A paint that ran late drops the
// frames it missed instead of bunching them, and the grid never drifts with the paint times.
class FrameRhythm {
public:
    explicit FrameRhythm(qint64 intervalUs) : intervalUs_(std::max<qint64>(1, intervalUs)) {}

    qint64 IntervalUs() const { return intervalUs_; }
    bool IsRunning() const { return running_; }
    // A run of frames begins with a frame at `nowUs`.
    void Start(qint64 nowUs) {
        running_ = true;
        startUs_ = nowUs;
    }
    void Stop() { running_ = false; }
    // The grid time of the frame due at `nowUs`: the latest one not after it.
    qint64 FrameTimeAt(qint64 nowUs) const { return startUs_ + StepsTo(nowUs) * intervalUs_; }
    // The grid time of the first frame after `nowUs`.
    qint64 NextFrameAfter(qint64 nowUs) const { return startUs_ + (StepsTo(nowUs) + 1) * intervalUs_; }

private:
    qint64 StepsTo(qint64 nowUs) const { return nowUs <= startUs_ ? 0 : (nowUs - startUs_) / intervalUs_; }

    qint64 intervalUs_;
    qint64 startUs_ = 0;
    bool running_ = false;
};

} // namespace zanto
