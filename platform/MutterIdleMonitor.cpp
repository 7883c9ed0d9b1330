// GNOME's idle monitor: org.gnome.Mutter.IdleMonitor on the session bus, under X11 and Wayland alike.
// An idle watch fires each time the idle time reaches the delay; a user-active watch, added after it,
// fires once at the next input.
#include "IdleSources.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include <unistd.h>

namespace zanto {
namespace {

const QString Service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString Path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString Interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

class MutterIdleMonitor final : public IdleMonitor {
    Q_OBJECT
public:
    explicit MutterIdleMonitor(const QDBusConnection &bus)
        : bus_(bus), monitor_(Service, Path, Interface, bus_),
          watcher_(Service, bus_, QDBusServiceWatcher::WatchForUnregistration) {
        connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &IdleMonitor::Lost);
    }

    bool Watch(std::chrono::milliseconds delay) override {
        if (!bus_.connect(Service, Path, Interface, QStringLiteral("WatchFired"), this,
                          SLOT(OnWatchFired(uint))))
            return false;
        const QDBusReply<uint> idle =
            monitor_.call(QStringLiteral("AddIdleWatch"), static_cast<qulonglong>(delay.count()));
        if (!idle.isValid())
            return false;
        idleWatch_ = idle.value();
        return true;
    }

    QString Name() const override { return QStringLiteral("GNOME idle monitor"); }

private slots:
    void OnWatchFired(uint id) {
        if (id == idleWatch_) {
            const QDBusReply<uint> active = monitor_.call(QStringLiteral("AddUserActiveWatch"));
            if (active.isValid())
                activeWatch_ = active.value();
            emit Idled();
        } else if (id == activeWatch_ && activeWatch_ != 0) {
            activeWatch_ = 0;
            emit Resumed();
        }
    }

private:
    QDBusConnection bus_;
    QDBusInterface monitor_;
    QDBusServiceWatcher watcher_;
    uint idleWatch_ = 0;
    uint activeWatch_ = 0;
};

} // namespace

std::unique_ptr<IdleMonitor> OpenMutterIdleMonitor() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr)
        return nullptr;
    // Only the session's own compositor: the name's owner runs as this user.
    const QDBusReply<uint> owner = bus.interface()->serviceUid(Service);
    if (!owner.isValid() || owner.value() != ::getuid())
        return nullptr;
    return std::make_unique<MutterIdleMonitor>(bus);
}

} // namespace zanto

#include "MutterIdleMonitor.moc"
