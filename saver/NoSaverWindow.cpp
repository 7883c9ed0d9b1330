/*
 * Paints one centred line on black, sized to fit the window, and quits the program on a key, click
 * or wheel turn when input is meant to end it.
 */
#include "NoSaverWindow.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace zanto {

NoSaverWindow::NoSaverWindow(QString line, bool endOnInput)
    : line_(std::move(line)), endOnInput_(endOnInput) {}

void NoSaverWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect area(QPoint(0, 0), size());
    painter.fillRect(area, Qt::black);
    // Large on a screen, still whole in a small preview pane.
    QFont font = painter.font();
    // A height of 1080 starts at 36 pixels, a pane 100 high at the minimum of 8.
    int pixels = std::max(8, height() / 30);
    font.setPixelSize(pixels);
    // Shrinks until the line takes at most nine tenths of the width, 1728 of 1920. At 6 pixels it
    // stops, and word wrap handles the rest.
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(line_) > width() * 9 / 10) {
        font.setPixelSize(--pixels);
    }
    painter.setFont(font);
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, line_);
    // Later repaints skip the message.
    if (!told_) {
        told_ = true;
        std::fprintf(stderr, "%s\n", line_.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

void NoSaverWindow::keyPressEvent(QKeyEvent *) {
    if (endOnInput_)
        QCoreApplication::quit();
}

void NoSaverWindow::mousePressEvent(QMouseEvent *) {
    if (endOnInput_)
        QCoreApplication::quit();
}

void NoSaverWindow::wheelEvent(QWheelEvent *) {
    if (endOnInput_)
        QCoreApplication::quit();
}

} // namespace zanto
