// A Wayland compositor's idle protocol: ext-idle-notify-v1, else KDE's older org_kde_kwin_idle (sway
// 1.7, KWin 5.27). A connection of its own to the compositor, read when its socket has data.
#include "IdleSources.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <cstring>
#include <wayland-client.h>

namespace zanto {
namespace {

// Owns one compositor connection and every object made on it. The constructor collects what the
// compositor offers, Watch asks for the idle notice, and from then on ReadEvents turns socket data
// into the Idled, Resumed and Lost signals.
class WaylandIdleMonitor final : public IdleMonitor {
    Q_OBJECT
public:
    // Takes over the display, which the destructor disconnects.
    explicit WaylandIdleMonitor(wl_display *display) : display_(display) {
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &RegistryListener, this);
        // Waits until the compositor has answered, which runs Global for each object it announces.
        // The listener must be in place before this; afterwards the seat and protocol pointers are
        // settled and Offered can be asked.
        wl_display_roundtrip(display_);
        notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &WaylandIdleMonitor::ReadEvents);
    }

    ~WaylandIdleMonitor() override {
        // What was made from another object goes first, then its maker, then the registry. The
        // connection goes last, because every destroy call above still uses it.
        if (extNotification_ != nullptr)
            ext_idle_notification_v1_destroy(extNotification_);
        if (kdeTimeout_ != nullptr)
            org_kde_kwin_idle_timeout_release(kdeTimeout_);
        if (extNotifier_ != nullptr)
            ext_idle_notifier_v1_destroy(extNotifier_);
        if (kdeIdle_ != nullptr)
            org_kde_kwin_idle_destroy(kdeIdle_);
        if (seat_ != nullptr)
            wl_seat_destroy(seat_);
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
    }

    // A protocol alone is not enough: both requests in Watch name a seat whose input is watched.
    bool Offered() const { return seat_ != nullptr && (extNotifier_ != nullptr || kdeIdle_ != nullptr); }

    // Needs Offered to be true, since the second branch uses the KDE object without a test. The
    // newer protocol is preferred when both are there.
    bool Watch(std::chrono::milliseconds delay) override {
        // Both protocols take whole milliseconds, so five minutes go out as 300000.
        const auto timeout = static_cast<uint32_t>(delay.count());
        if (extNotifier_ != nullptr) {
            extNotification_ = ext_idle_notifier_v1_get_idle_notification(extNotifier_, timeout, seat_);
            ext_idle_notification_v1_add_listener(extNotification_, &ExtListener, this);
        } else {
            // Seat and timeout stand in the opposite order to the request above.
            kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeout);
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &KdeListener, this);
        }
        // Requests wait in a client-side buffer. Without the flush the compositor might not learn
        // of this one, and no event would come to trigger a later send.
        return wl_display_flush(display_) >= 0;
    }

    QString Name() const override {
        return extNotifier_ != nullptr ? QStringLiteral("Wayland idle protocol (ext-idle-notify-v1)")
                                       : QStringLiteral("Wayland idle protocol (org_kde_kwin_idle)");
    }

private:
    void ReadEvents() {
        // The dispatch calls the listeners, so Idled and Resumed are emitted from inside this
        // call.
        if (wl_display_dispatch(display_) < 0 || wl_display_flush(display_) < 0) {
            // A closed socket stays readable, so the notifier would otherwise fire again and again
            // and repeat Lost.
            notifier_->setEnabled(false);
            emit Lost();
        }
    }

    static void Global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
        auto *self = static_cast<WaylandIdleMonitor *>(data);
        // Only the first seat announced is bound; on a system with several, the others are not
        // watched. Each object is bound at version 1.
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr)
            self->seat_ = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
            self->extNotifier_ = static_cast<ext_idle_notifier_v1 *>(
                wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
            self->kdeIdle_ = static_cast<org_kde_kwin_idle *>(
                wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
    // Does nothing, but the entry must be filled: libwayland aborts when an event arrives for an
    // empty listener slot.
    static void GlobalRemove(void *, wl_registry *, uint32_t) {}
    static void OnIdle(void *data, void *) { emit static_cast<WaylandIdleMonitor *>(data)->Idled(); }
    static void OnResumed(void *data, void *) { emit static_cast<WaylandIdleMonitor *>(data)->Resumed(); }

    // libwayland keeps the pointer to a listener table and makes no copy, so the tables are static
    // and outlive every connection.
    static constexpr wl_registry_listener RegistryListener = {Global, GlobalRemove};
    // The entries follow the protocol's event order, idle before resumed; the lambdas only adapt
    // the object type to the shared handlers.
    static constexpr ext_idle_notification_v1_listener ExtListener = {
        [](void *data, ext_idle_notification_v1 *) { OnIdle(data, nullptr); },
        [](void *data, ext_idle_notification_v1 *) { OnResumed(data, nullptr); }};
    static constexpr org_kde_kwin_idle_timeout_listener KdeListener = {
        [](void *data, org_kde_kwin_idle_timeout *) { OnIdle(data, nullptr); },
        [](void *data, org_kde_kwin_idle_timeout *) { OnResumed(data, nullptr); }};

    wl_display *display_;
    wl_registry *registry_ = nullptr;
    wl_seat *seat_ = nullptr;
    ext_idle_notifier_v1 *extNotifier_ = nullptr;
    org_kde_kwin_idle *kdeIdle_ = nullptr;
    ext_idle_notification_v1 *extNotification_ = nullptr;
    org_kde_kwin_idle_timeout *kdeTimeout_ = nullptr;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace

std::unique_ptr<IdleMonitor> OpenWaylandIdleMonitor() {
    // Without this test a null name would make libwayland try its default socket.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr)
        return nullptr;
    auto monitor = std::make_unique<WaylandIdleMonitor>(display);
    // Dropping the monitor here also disconnects the display.
    if (!monitor->Offered())
        return nullptr;
    return monitor;
}

} // namespace zanto

#include "WaylandIdleMonitor.moc"
