#include "SaverWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace zanto {

namespace {

// Refresh rates outside this range are taken for a wrong report and replaced by 60 Hz.
constexpr double MinRefreshHz = 24.0;
constexpr double MaxRefreshHz = 240.0;
constexpr double FallbackRefreshHz = 60.0;
// How often a show that waits for its next picture asks again.
constexpr int WaitIntervalMs = 30;

} // namespace

SaverWindow::SaverWindow(ShowScript script, QSize frameSize, quint64 seed, const ShowClock &clock,
                         QWidget *parent)
    : QWidget(parent), player_(std::move(script), frameSize, seed, PictureFeed::Mode::Background),
      clock_(clock), rhythm_(qint64(1e6 / FallbackRefreshHz)) {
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

qint64 SaverWindow::FrameIntervalUs() const {
    double hz = screen() ? screen()->refreshRate() : FallbackRefreshHz;
    if (!(hz >= MinRefreshHz && hz <= MaxRefreshHz))
        hz = FallbackRefreshHz;
    return qint64(std::llround(1e6 / hz));
}

void SaverWindow::paintEvent(QPaintEvent *) {
    const qint64 nowUs = clock_.NowUs();
    // While a transition runs each frame shows its grid time, so the motion is as even as the frames.
    const qint64 frameUs = rhythm_.IsRunning() ? rhythm_.FrameTimeAt(nowUs) : nowUs;
    QPainter painter(this);
    const QSize frame = player_.FrameSize();
    if (frame != size()) {
        // Not yet at the screen's size: the frame shrunk or grown to fit, centred on black.
        painter.fillRect(rect(), Qt::black);
        const QRect fitted(QPoint(), frame.scaled(size(), Qt::KeepAspectRatio));
        painter.translate((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0);
        painter.scale(double(fitted.width()) / frame.width(), double(fitted.height()) / frame.height());
        painter.setClipRect(QRect(QPoint(), frame));
    }
    player_.DrawAt(frameUs / 1000, painter);
    painter.end();
    ScheduleNext(frameUs);
}

void SaverWindow::ScheduleNext(qint64 paintedUs) {
    if (player_.IsMoving()) {
        if (!rhythm_.IsRunning()) {
            rhythm_ = FrameRhythm(FrameIntervalUs());
            rhythm_.Start(paintedUs);
        }
        // Timers count whole milliseconds: wake at the first one not before the next grid time.
        const qint64 nowUs = clock_.NowUs();
        const qint64 waitUs = rhythm_.NextFrameAfter(nowUs) - nowUs;
        timer_.start(int((waitUs + 999) / 1000));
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
    repaint();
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
