#pragma once
// One full-screen window of the running saver: it shows its own ShowPlayer at its screen's size,
// hides the pointer and reports the user's input (a key, a mouse button, the wheel, or the mouse
// really moving) with InputSeen. It repaints only while a transition runs, one frame each refresh
// interval of its screen on a steady grid (each second one, from its start, for a kind of change whose
// frames would not fit an interval, as timed before its first change, see ChangePace; and each second
// one for the rest of a change whose frames keep taking longer all the same), drawn straight into
// the window in the screen's own pixels, whatever the desktop's scale; a sequence with pan and zoom is drawn
// on a slower beat on screens larger than 2560 x 1440 (at least 30 frames a second); while a picture stands
// still its timer waits for the next change, so it uses no processor time. Pictures are decoded on the
// player's worker thread, so input is always answered at once. User-interface thread.
#include "ChangePace.h"
#include "ShowClock.h"
#include "ShowPlayer.h"

#include <QPainter>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace zanto {

// A size in a window's own (logical) pixels as the screen's pixels at device pixel ratio `ratio`.
QSize DevicePixels(QSize logical, qreal ratio);
// Sets `painter`, which begins painting a window of `logical` size, to draw in the screen's own
// pixels, whatever the desktop's scale: one unit is one pixel of the window's image, and pictures,
// captions and frames are copied and mixed unscaled. Returns the window's size in those pixels.
QSize PaintInDevicePixels(QPainter &painter, QSize logical);

// The time between two frames of a moving show on a screen of `frame` pixels refreshed `refreshHz`
// times a second: one refresh, or for a sequence with pan and zoom (`panZoom`) on a screen larger
// than 2560 x 1440 two refreshes or more, keeping at least 30 frames a second.
qint64 FrameBeatUs(QSize frame, double refreshHz, bool panZoom);

// What a change's frames cost to draw: its costliest frame and a still one, in microseconds.
struct ChangeCosts {
    qint64 changeUs = 0;
    qint64 copyUs = 0;
};
// Times the change that has just begun in `player` by drawing its costliest moments and its coming
// picture with `painter`, whose drawing the change's first frame then covers.
using ChangeTimer = std::function<ChangeCosts(QPainter &painter, const ShowPlayer &player)>;
// The ChangeTimer of a live window: the moments drawn for real and timed by `clock`.
ChangeCosts TimeChange(QPainter &painter, const ShowPlayer &player, const ShowClock &clock);

class SaverWindow : public QWidget {
    Q_OBJECT
public:
    // Movement from where the pointer was first seen of at most this many pixels is jitter.
    static constexpr int JitterPixels = 8;

    // `frameSize`: the screen's size in its own pixels (DevicePixels), which the show is drawn at.
    // `screenIndex`: which of several screens this window covers (see ShowPlayer). `changeTimer`
    // stands in for timing the changes (tests); empty: TimeChange.
    SaverWindow(ShowScript script, QSize frameSize, quint64 seed, const ShowClock &clock,
                QWidget *parent = nullptr, int screenIndex = 0, ChangeTimer changeTimer = {});
    const ShowPlayer &Player() const { return player_; }
    // While frames run on the beat: whether at half the rate.
    bool IsHalfRate() const { return rhythm_.IsRunning() && rhythm_.IsHalfRate(); }
    // Places the window at the top left of its parent, covering `size` pixels of the screen.
    void CoverDevicePixels(QSize size);

signals:
    void InputSeen();
    // A change of `kind` starts its frames, at half the screen's rate when `halfRate`.
    void ChangeStarted(zanto::TransitionKind kind, bool halfRate);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // After a frame of show time `paintedUs`; `handedOn`: the frame has reached the window system.
    void ScheduleNext(qint64 paintedUs, bool handedOn);
    void OnTimer();
    // The show time (µs) of a frame painted now.
    qint64 FrameTimeNow() const;
    // Moves the show to the frame time `frameUs`; when a change has begun whose kind is still to be
    // timed on this screen (ChangePace), times it before its first frame is drawn and returns true.
    bool TimeChangeIfDue(QPainter &painter, qint64 frameUs);
    double RefreshHz() const;
    // The frame beat of the show as it is now (FrameBeatUs).
    qint64 BeatUs() const;

    ShowPlayer player_;
    const ShowClock &clock_;
    FrameRhythm rhythm_;
    QTimer timer_;
    QTimer preload_;
    qint64 paintedUs_ = 0;   // show time of the last frame painted
    qint64 nextFrameUs_ = 0; // grid time the frame timer waits for
    bool onBeat_ = false;    // painting a frame of the beat from its timer
    bool beatPainted_ = false;
    bool rhythmStanding_ = false; // the beat running is that of a standing picture
    ChangePace pace_;
    ChangeTimer changeTimer_;
    qint64 drawnUs_ = 0; // when the last frame's drawing ended
    std::optional<QPoint> pointerOrigin_;
};

} // namespace zanto
