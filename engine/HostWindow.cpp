/*
 * Checks over a private, short-lived X connection that a window can be drawn in, then follows that
 * window over Qt's connection. The lookup returns a HostWindow by value, and each failure leaves
 * through its error text, so callers must test that before using the id or size. The watcher needs
 * the application object to exist, since it installs itself there as a native event filter and
 * turns matching X events into signals.
 */
#include "HostWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace zanto {

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

HostWindow Failed(const QString &error) {
    HostWindow host;
    host.error = error;
    return host;
}

} // namespace

// A 10000x3000 window gives 7680x3000, and an empty one gives 1x1, so the result is never empty.
QSize DrawnHostSize(QSize size) {
    return size.boundedTo(LargestHostSize).expandedTo(QSize(1, 1));
}

QString WindowIdText(quint32 id) {
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

HostWindow FindHostWindow(WindowTarget target) {
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    // xcb_connect returns an object even when it fails, so failure shows only here, and the object
    // must still be disconnected.
    if (xcb_connection_has_error(connection.get()))
        return Failed(QStringLiteral("ZANTO.SCR: cannot open the X display \"%1\"")
                          .arg(qEnvironmentVariable("DISPLAY")));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    // Stepping past the last screen leaves rem at 0, and screens.data must not be read then.
    if (screens.rem == 0)
        return Failed(QStringLiteral("ZANTO.SCR: the X display has no screen %1").arg(screenNumber));

    HostWindow host;
    host.isRoot = target.id == WindowTarget::RootWindow || target.id == screens.data->root;
    host.id = host.isRoot ? screens.data->root : target.id;
    // Both requests go out before either reply is awaited, which saves a round trip to the server.
    const xcb_get_window_attributes_cookie_t attributesAsked =
        xcb_get_window_attributes(connection.get(), host.id);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection.get(), host.id);
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection.get(), attributesAsked, &error));
    std::free(error);
    error = nullptr;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection.get(), geometryAsked, &error));
    std::free(error);
    if (!attributes || !geometry)
        return Failed(QStringLiteral("ZANTO.SCR: no window %1 to draw in").arg(WindowIdText(host.id)));
    if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
        return Failed(QStringLiteral("ZANTO.SCR: window %1 takes input only and cannot be drawn in")
                          .arg(WindowIdText(host.id)));
    host.size = QSize(geometry->width, geometry->height);
    return host;
}

HostWindowWatch::HostWindowWatch(quint32 id, QObject *parent) : QObject(parent), id_(id) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return;
    xcb_connection_t *connection = x11->connection();
    // Adds the structure events to what this connection already asks of the window.
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes)
        return;
    // The server replaces this connection's whole mask for the window, so leaving out the present
    // bits would cost Qt its own events.
    const quint32 mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
    watching_ = true;
}

HostWindowWatch::~HostWindowWatch() {
    // The application may already be gone; removing a filter that was never installed does
    // nothing.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool HostWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client: 0x96 becomes 0x16, a configure notice.
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = static_cast<const xcb_configure_notify_event_t *>(message);
        if (configure->window == id_ && configure->event == id_)
            emit Resized(QSize(configure->width, configure->height));
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroyed->window == id_)
            emit Gone();
        break;
    }
    default:
        break;
    }
    // False lets Qt handle the event as well.
    return false;
}

} // namespace zanto
