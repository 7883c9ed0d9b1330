#include "SaverWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace zanto {

namespace {

// Refresh rates outside this range are taken for a wrong report and replaced by 60 Hz.
constexpr double MinRefreshHz = 24.0;
constexpr double MaxRefreshHz = 240.0;
constexpr double FallbackRefreshHz = 60.0;
// How often a show that waits for its next picture asks again.
constexpr int WaitIntervalMs = 30;
// Timers count whole milliseconds and wake up to about one late: a frame's timer wakes this much
// early and the rest is slept out, so each frame starts within a few microseconds of its time.
constexpr qint64 WakeEarlyUs = 2000;
// A picture standing with pan and zoom moves a pixel or two a frame at most: on a screen larger
// than this a sequence with pan and zoom is drawn on every second refresh or less often (so a
// 3840 x 2160 screen costs no more a second than a 2560 x 1440 one), but at least this many frames
// a second; its changes keep the same beat, so its motion runs at one even pace.
constexpr qint64 StandingPixelsPerRefresh = 2560 * 1440;
constexpr double MinStandingFps = 30.0;

} // namespace

ChangeCosts TimeChange(QPainter &painter, const ShowPlayer &player, const ShowClock &clock) {
    ChangeCosts costs;
    for (const double moment : CostliestMoments(player.ChangeKind())) {
        const qint64 startUs = clock.NowUs();
        player.DrawChangeMoment(painter, moment);
        costs.changeUs = std::max(costs.changeUs, clock.NowUs() - startUs);
    }
    const qint64 startUs = clock.NowUs();
    player.DrawComingPicture(painter);
    costs.copyUs = clock.NowUs() - startUs;
    return costs;
}

SaverWindow::SaverWindow(ShowScript script, QSize frameSize, quint64 seed, const ShowClock &clock,
                         QWidget *parent, int screenIndex, ChangeTimer changeTimer)
    : QWidget(parent), player_(std::move(script), frameSize, seed, PictureFeed::Mode::Background, {},
                               PictureFeed::DefaultTimeLimitMs, screenIndex),
      clock_(clock), rhythm_(qint64(1e6 / FallbackRefreshHz)),
      changeTimer_(changeTimer ? std::move(changeTimer)
                               : ChangeTimer([&clock](QPainter &painter, const ShowPlayer &player) {
                                     return TimeChange(painter, player, clock);
                                 })) {
    setWindowTitle(QStringLiteral("ZANTO Wizard"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SaverWindow::OnTimer);
    preload_.setSingleShot(true);
    connect(&preload_, &QTimer::timeout, this, [this] { player_.PreloadNext(); });
}

double SaverWindow::RefreshHz() const {
    const double hz = screen() ? screen()->refreshRate() : FallbackRefreshHz;
    return hz >= MinRefreshHz && hz <= MaxRefreshHz ? hz : FallbackRefreshHz;
}

qint64 SaverWindow::BeatUs() const {
    return FrameBeatUs(player_.FrameSize(), RefreshHz(), player_.PansAndZooms());
}

QSize DevicePixels(QSize logical, qreal ratio) {
    return QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
}

QSize PaintInDevicePixels(QPainter &painter, QSize logical) {
    // The window system's scale is all the painter's transform holds when a window's paint begins.
    const qreal ratio = painter.deviceTransform().m11();
    if (ratio > 0.0 && ratio != 1.0)
        painter.scale(1.0 / ratio, 1.0 / ratio);
    return DevicePixels(logical, ratio > 0.0 ? ratio : 1.0);
}

qint64 FrameBeatUs(QSize frame, double refreshHz, bool panZoom) {
    const qint64 refreshUs = qint64(std::llround(1e6 / refreshHz));
    if (!panZoom)
        return refreshUs;
    const qint64 bySize =
        (qint64(frame.width()) * frame.height() + StandingPixelsPerRefresh - 1) / StandingPixelsPerRefresh;
    const auto mostRefreshes = std::max<qint64>(1, qint64(std::floor(refreshHz / MinStandingFps + 1e-9)));
    return refreshUs * std::clamp<qint64>(bySize, 1, mostRefreshes);
}

qint64 SaverWindow::FrameTimeNow() const {
    const qint64 nowUs = clock_.NowUs();
    // While frames run on the beat each shows its grid time, so the motion is as even as the frames.
    // A frame of the beat is the one its timer waited for, even when it wakes a little early.
    return rhythm_.IsRunning() ? rhythm_.FrameTimeAt(onBeat_ ? std::max(nowUs, nextFrameUs_) : nowUs) : nowUs;
}

bool SaverWindow::TimeChangeIfDue(QPainter &painter, qint64 frameUs) {
    if (rhythm_.IsRunning() && !rhythmStanding_)
        return false;
    player_.MoveTo(frameUs / 1000);
    if (!player_.IsMoving() || player_.IsStanding() || !pace_.NeedsTiming(player_.ChangeKind(), BeatUs()))
        return false;
    painter.save();
    const ChangeCosts costs = changeTimer_(painter, player_);
    painter.restore();
    pace_.NoteDrawCost(player_.ChangeKind(), costs.changeUs, costs.copyUs);
    return true;
}

void SaverWindow::paintEvent(QPaintEvent *) {
    qint64 frameUs = FrameTimeNow();
    QPainter painter(this);
    const QSize device = PaintInDevicePixels(painter, size());
    const QSize frame = player_.FrameSize();
    if (frame != device) {
        // Not yet at the screen's size: the frame shrunk or grown to fit, centred on black.
        painter.fillRect(QRect(QPoint(), device), Qt::black);
        const QRect fitted(QPoint(), frame.scaled(device, Qt::KeepAspectRatio));
        painter.translate((device.width() - fitted.width()) / 2.0, (device.height() - fitted.height()) / 2.0);
        painter.scale(double(fitted.width()) / frame.width(), double(fitted.height()) / frame.height());
        painter.setClipRect(QRect(QPoint(), frame));
    }
    // A change of a kind not timed yet is timed before its first frame, which then shows the time after.
    if (TimeChangeIfDue(painter, frameUs))
        frameUs = FrameTimeNow();
    player_.DrawAt(frameUs / 1000, painter);
    painter.end();
    drawnUs_ = clock_.NowUs();
    paintedUs_ = frameUs;
    // A frame of the beat is scheduled once it is on its way to the screen (OnTimer).
    if (onBeat_)
        beatPainted_ = true;
    else
        ScheduleNext(frameUs, false);
}

void SaverWindow::ScheduleNext(qint64 paintedUs, bool handedOn) {
    if (player_.IsMoving()) {
        const qint64 nowUs = clock_.NowUs();
        const bool standing = player_.IsStanding();
        // A change and a picture standing with pan and zoom each keep their own beat.
        if (!rhythm_.IsRunning() || standing != rhythmStanding_) {
            rhythm_ = FrameRhythm(BeatUs());
            // A change too costly for the full rate runs at half of it from its start, so its pace
            // stays even instead of dropping part-way.
            rhythm_.Start(paintedUs, !standing && pace_.HalfRate(player_.ChangeKind(), rhythm_.IntervalUs()));
            rhythmStanding_ = standing;
            if (!standing)
                emit ChangeStarted(player_.ChangeKind(), rhythm_.IsHalfRate());
        } else if (handedOn) {
            rhythm_.FrameDone(paintedUs, nowUs);
            if (!standing && rhythm_.IsHalfRate())
                pace_.MarkSlow(player_.ChangeKind());
        }
        nextFrameUs_ = rhythm_.NextFrameAfter(nowUs);
        // A picture that pans and zooms while it stands has the next one decoded meanwhile too.
        if (player_.IsStanding() && !preload_.isActive())
            preload_.start(0);
        timer_.start(int(std::max<qint64>(0, nextFrameUs_ - nowUs - WakeEarlyUs) / 1000));
        return;
    }
    rhythm_.Stop();
    if (player_.IsWaiting()) {
        timer_.start(WaitIntervalMs);
        return;
    }
    const qint64 until = player_.StillUntil();
    if (until < 0) {
        timer_.stop();
        return;
    }
    // The next picture is decoded while this one stands, once the still frame is on screen.
    if (!preload_.isActive())
        preload_.start(0);
    timer_.start(int(std::clamp<qint64>(until - clock_.NowMs(), 0, 24 * 3600 * 1000)));
}

void SaverWindow::OnTimer() {
    // While the show waits for a picture the screen stays as it is: ask again without drawing.
    if (player_.IsWaiting()) {
        player_.MoveTo(clock_.NowMs());
        if (player_.IsWaiting()) {
            timer_.start(WaitIntervalMs);
            return;
        }
    }
    if (rhythm_.IsRunning()) {
        const qint64 earlyUs = nextFrameUs_ - clock_.NowUs();
        if (earlyUs > 0 && earlyUs <= 2 * WakeEarlyUs)
            QThread::usleep(quint64(earlyUs));
    }
    // repaint() paints and hands the frame to the window system before it returns.
    onBeat_ = true;
    beatPainted_ = false;
    repaint();
    onBeat_ = false;
    if (beatPainted_) {
        pace_.NoteHandOn(clock_.NowUs() - drawnUs_);
        ScheduleNext(paintedUs_, true);
    }
}

void SaverWindow::CoverDevicePixels(QSize size) {
    const qreal ratio = devicePixelRatio();
    setGeometry(QRect(0, 0, int(std::ceil(size.width() / ratio)), int(std::ceil(size.height() / ratio))));
}

void SaverWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    update();
}

void SaverWindow::keyPressEvent(QKeyEvent *) {
    emit InputSeen();
}

void SaverWindow::mousePressEvent(QMouseEvent *) {
    emit InputSeen();
}

void SaverWindow::wheelEvent(QWheelEvent *) {
    emit InputSeen();
}

void SaverWindow::mouseMoveEvent(QMouseEvent *event) {
    // The first move events after showing only tell where the pointer rests.
    const QPoint at = event->globalPosition().toPoint();
    if (!pointerOrigin_) {
        pointerOrigin_ = at;
        return;
    }
    if ((at - *pointerOrigin_).manhattanLength() > JitterPixels)
        emit InputSeen();
}

} // namespace zanto
