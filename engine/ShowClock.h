#pragma once
// Show time in milliseconds since the show began. A live window reads the wall clock; rendering
// frames to files counts frames, so its output does not depend on how fast the machine is.
#include <QElapsedTimer>
#include <QtGlobal>

#include <cmath>

namespace zanto {

class ShowClock {
public:
    virtual ~ShowClock() = default;
    virtual qint64 NowMs() const = 0;
};

class LiveClock final : public ShowClock {
public:
    LiveClock() { timer_.start(); }
    qint64 NowMs() const override { return timer_.elapsed(); }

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

} // namespace zanto
