#pragma once
// The X window that the engine draws into when a screen saver daemon or a preview names one. It is
// looked up on a connection of the engine's own before Qt starts, so that a missing display or an id
// that names no window ends with a message instead of Qt's abort. Unix with X only.
#include "EngineOptions.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSize>
#include <QString>

namespace zanto {

struct HostWindow {
    quint32 id = 0; // the root window resolved to its id
    bool isRoot = false;
    QSize size;
    QString error; // when not empty: the one line that says why it cannot be drawn in
};

// The largest screen a saver is drawn for. A host window larger than this (a daemon or a test may
// make one of any size X allows) is covered from its top-left corner up to this size, so the
// engine never holds a window or frame larger than the largest screen.
inline constexpr QSize LargestHostSize(7680, 4320);
// The part of a host window of `size` that the engine draws in.
QSize DrawnHostSize(QSize size);

// Opens the display named by DISPLAY and looks the target up.
HostWindow FindHostWindow(WindowTarget target);

// "0x60000c": how the engine writes a window id in its messages.
QString WindowIdText(quint32 id);

// Tells, on Qt's own X connection, when the host window changes its size or is destroyed. Needs a
// running QGuiApplication on the xcb platform.
class HostWindowWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit HostWindowWatch(quint32 id, QObject *parent = nullptr);
    ~HostWindowWatch() override;
    // False when the window could not be watched: it is gone, or there is no X connection.
    bool IsWatching() const { return watching_; }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void Resized(QSize size);
    void Gone();

private:
    quint32 id_;
    bool watching_ = false;
};

} // namespace zanto
