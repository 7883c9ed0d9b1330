#pragma once
// What the desktop session says about showing a saver now: whether a program inhibits idle (a video,
// a presentation), whether the session is locked, whether another saver host runs, and the desktop's
// own idle delay. Programs that inhibit idle through org.freedesktop.ScreenSaver are served here when
// no other peer of the session serves that name; GNOME's session manager is asked for its inhibit
// flags. Only peers of this user are asked or heard. Runs on the thread that made it.
#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QDBusServiceWatcher;

namespace zanto {

class DesktopSession : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    DesktopSession();
    ~DesktopSession() override;

    bool IdleInhibited() const;
    bool Locked() const;
    // The name of a saver host of this user that runs on this session's X display ("xscreensaver",
    // ...), empty when none runs (always in a session without an X display).
    QString RunningSaverHost() const;

public slots:
    // org.freedesktop.ScreenSaver, served while this watcher holds the name.
    uint Inhibit(const QString &application, const QString &reason);
    void UnInhibit(uint cookie);

signals:
    // The desktop locked the screen.
    void LockStarted();

private slots:
    void OnActiveChanged(bool active);

private:
    void DropInhibitorsOf(const QString &peer);
    bool OwnedBySessionPeer(const QString &service) const;

    QDBusConnection bus_;
    QDBusServiceWatcher *peers_ = nullptr;
    QHash<uint, QString> inhibitors_; // cookie -> the peer that holds it
    uint nextCookie_ = 1;
};

// GNOME's `org.gnome.desktop.session idle-delay` when its schema is installed (zero: never idle).
std::optional<std::chrono::seconds> DesktopIdleDelay();

} // namespace zanto
