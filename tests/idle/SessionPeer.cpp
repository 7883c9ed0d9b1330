// A peer on the session bus that stays connected, as the desktop's own programs do:
//   session-peer inhibit   holds an idle inhibitor through org.freedesktop.ScreenSaver, like a video
//                          player; prints "inhibited <cookie>" once it is held.
//   session-peer mutter    opens a remote-desktop session of Mutter's; prints "ready", then moves the
//                          pointer once for every line read from its input and prints "moved".
//   session-peer lock      stands in for GNOME's screen shield (org.gnome.ScreenSaver); prints "ready",
//                          then locks the screen at the first line read and prints "locked".
// Ends when its input ends.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int Fail(const QDBusError &error) {
    std::fprintf(stderr, "%s\n", qPrintable(error.message()));
    return 1;
}

void Say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// GNOME's screen shield as far as the idle mode asks it.
class ScreenShield : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    void Lock() {
        active_ = true;
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/gnome/ScreenSaver"),
                                                          QStringLiteral("org.gnome.ScreenSaver"),
                                                          QStringLiteral("ActiveChanged"));
        changed << true;
        QDBusConnection::sessionBus().send(changed);
    }
public slots:
    bool GetActive() const { return active_; }

private:
    bool active_ = false;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                         QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver"));
    std::unique_ptr<QDBusInterface> session;
    ScreenShield shield;
    if (mode == QLatin1String("inhibit")) {
        const QDBusReply<uint> cookie = saver.call(QStringLiteral("Inhibit"), QStringLiteral("idle-test"),
                                                   QStringLiteral("a video plays"));
        if (!cookie.isValid())
            return Fail(cookie.error());
        std::printf("inhibited %u\n", cookie.value());
        std::fflush(stdout);
    } else if (mode == QLatin1String("mutter")) {
        const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        QDBusInterface remote(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service);
        const QDBusReply<QDBusObjectPath> path = remote.call(QStringLiteral("CreateSession"));
        if (!path.isValid())
            return Fail(path.error());
        session = std::make_unique<QDBusInterface>(service, path.value().path(),
                                                   service + QStringLiteral(".Session"));
        const QDBusMessage started = session->call(QStringLiteral("Start"));
        if (started.type() == QDBusMessage::ErrorMessage)
            return Fail(QDBusError(started));
        Say("ready");
    } else if (mode == QLatin1String("lock")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerObject(QStringLiteral("/org/gnome/ScreenSaver"), &shield,
                                QDBusConnection::ExportAllSlots) ||
            !bus.registerService(QStringLiteral("org.gnome.ScreenSaver")))
            return Fail(bus.lastError());
        Say("ready");
    } else {
        std::fprintf(stderr, "usage: session-peer inhibit|mutter|lock\n");
        return 2;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        if (mode == QLatin1String("lock")) {
            shield.Lock();
            Say("locked");
            return;
        }
        if (!session)
            return;
        const QDBusMessage moved = session->call(QStringLiteral("NotifyPointerMotionRelative"), 25.0, 25.0);
        if (moved.type() == QDBusMessage::ErrorMessage)
            std::fprintf(stderr, "%s\n", qPrintable(QDBusError(moved).message()));
        else
            Say("moved");
    });
    return app.exec();
}

#include "SessionPeer.moc"
