#pragma once
// Show time in milliseconds since the show began. A live window reads the wall clock; rendering
// frames to files counts frames, so its output does not depend on how fast the machine is.
//
// FrameRhythm keeps a live window's frames on a steady grid (one frame each refresh interval, or
// each second one when the paints are too slow for that) while a transition runs, so frame gaps
// stay even however long a paint takes.
#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <bit>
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
//
// When frames keep running past the next grid time (a paint too slow for the screen's rate), the
// gaps would alternate between one and two intervals; the rhythm then keeps every second grid time
// for the rest of the run, so the gaps stay even at half the rate. A single late frame changes nothing.
class FrameRhythm {
public:
    // Half rate once this many of the last RecentFrames frames ran late.
    static constexpr int RecentFrames = 8;
    static constexpr int LateFramesForHalfRate = 3;

    explicit FrameRhythm(qint64 intervalUs)
        : baseUs_(std::max<qint64>(1, intervalUs)), intervalUs_(baseUs_) {}

    qint64 IntervalUs() const { return intervalUs_; }
    bool IsRunning() const { return running_; }
    bool IsHalfRate() const { return intervalUs_ != baseUs_; }
    // A run of frames begins with a frame at `nowUs`, at the full rate (or at half the rate from its
    // start, `halfRate`, for a run known to be too slow for the full one).
    void Start(qint64 nowUs, bool halfRate = false) {
        running_ = true;
        startUs_ = nowUs;
        intervalUs_ = halfRate ? 2 * baseUs_ : baseUs_;
        recentLate_ = 0;
    }
    void Stop() { running_ = false; }
    // The grid time of the frame due at `nowUs`: the latest one not after it.
    qint64 FrameTimeAt(qint64 nowUs) const { return startUs_ + StepsTo(nowUs) * intervalUs_; }
    // The grid time of the first frame after `nowUs`.
    qint64 NextFrameAfter(qint64 nowUs) const { return startUs_ + (StepsTo(nowUs) + 1) * intervalUs_; }
    // The frame of grid time `frameUs` (from FrameTimeAt) was handed on at `doneUs`: late when that
    // is past the next grid time of the full rate.
    void FrameDone(qint64 frameUs, qint64 doneUs) {
        if (!running_ || IsHalfRate())
            return;
        const bool late = doneUs > frameUs + baseUs_;
        recentLate_ = ((recentLate_ << 1) | (late ? 1u : 0u)) & ((1u << RecentFrames) - 1);
        if (std::popcount(recentLate_) >= LateFramesForHalfRate) {
            // The new grid goes on from this frame, so it keeps the old one's phase.
            startUs_ = frameUs;
            intervalUs_ = 2 * baseUs_;
        }
    }

private:
    qint64 StepsTo(qint64 nowUs) const { return nowUs <= startUs_ ? 0 : (nowUs - startUs_) / intervalUs_; }

    qint64 baseUs_;
    qint64 intervalUs_;
    qint64 startUs_ = 0;
    unsigned recentLate_ = 0;
    bool running_ = false;
};

} // namespace zanto
