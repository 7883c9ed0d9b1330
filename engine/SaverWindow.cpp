#include "SaverWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zanto {

namespace {

constexpr int FrameIntervalMs = 15;
// How often a show that waits for its next picture asks again.
constexpr int WaitIntervalMs = 30;

} // namespace

SaverWindow::SaverWindow(ShowScript script, QSize frameSize, quint64 seed, const ShowClock &clock,
                         QWidget *parent)
    : QWidget(parent), player_(std::move(script), frameSize, seed, PictureFeed::Mode::Background),
      clock_(clock) {
    setWindowTitle(QStringLiteral("ZANTO Wizard"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    preload_.setSingleShot(true);
    connect(&preload_, &QTimer::timeout, this, [this] { player_.PreloadNext(); });
}

void SaverWindow::paintEvent(QPaintEvent *) {
    const QImage &frame = player_.FrameAt(clock_.NowMs());
    QPainter painter(this);
    if (frame.size() == size()) {
        painter.drawImage(0, 0, frame);
    } else {
        painter.fillRect(rect(), Qt::black);
        painter.drawImage(QRect(QPoint(), frame.size().scaled(size(), Qt::KeepAspectRatio)), frame);
    }
    ScheduleNext();
}

void SaverWindow::ScheduleNext() {
    if (player_.IsMoving()) {
        timer_.start(FrameIntervalMs);
        return;
    }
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
