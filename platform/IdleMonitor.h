#pragma once
// The desktop's own record of the user's idle time, whichever the session offers: GNOME's idle monitor
// on the session bus, a Wayland compositor's idle protocol (ext-idle-notify-v1 or KDE's older one), or
// the X server's idle counter. Each waits on its bus, socket or timer: nothing is polled faster than
// once a second. Runs on the thread that made it; its signals come from that thread's event loop.
#include <QObject>
#include <QString>

#include <chrono>

namespace zanto {

class IdleMonitor : public QObject {
    Q_OBJECT
public:
    // Arms the watch: Idled once the user has given no input for `delay`, then Resumed at the first
    // input after that, then Idled again after the next quiet `delay`, and so on. False when the
    // source refused the watch.
    virtual bool Watch(std::chrono::milliseconds delay) = 0;
    // The source's name for messages ("GNOME idle monitor", ...).
    virtual QString Name() const = 0;

signals:
    void Idled();
    void Resumed();
    // The source went away (the compositor or the bus ended): nothing more will come.
    void Lost();
};

} // namespace zanto
