/*
 * Turns the command line into a drawing target and then asks the X server how large that target
 * is. Parsing needs no display, so a bad window id is reported before any connection is made. Both
 * steps report failure as a line of text, in the target's own error field or through the reference
 * passed in, and the caller has to look at it before using the result.
 */
#include "SaverTarget.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace zanto {

namespace {

// A window id: decimal, or hexadecimal after "0x"; 1 to 0xFFFFFFFF.
std::optional<quint32> WindowId(const QString &text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The prefix is cut off before parsing: "0x1A" becomes "1A" and gives 26.
    const qulonglong id = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? trimmed.mid(2).toULongLong(&ok, 16)
                              : trimmed.toULongLong(&ok, 10);
    // The value is parsed in 64 bits, so 4294967296 is refused here and not cut down to 0.
    if (!ok || id == 0 || id > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<quint32>(id);
}

// Brings spellings together: "--Window-ID" becomes "-window-id", and "-p" stays as it is.
QString Switch(QString argument) {
    if (argument.startsWith(QLatin1String("--")))
        argument.remove(0, 1);
    return argument.toLower();
}

} // namespace

SaverTarget SaverTargetOf(const QStringList &arguments, const QString &xscreensaverWindow) {
    SaverTarget target;
    std::optional<quint32> given;
    bool root = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString name = Switch(arguments[i]);
        if (name == QLatin1String("-root")) {
            root = true;
        } else if (name == QLatin1String("-window-id") || name == QLatin1String("-p") ||
                   name == QLatin1String("/p")) {
            // The assignment inside the condition keeps the parsed id, so the last of several
            // wins. A missing or bad one ends the parse at once.
            if (i + 1 >= arguments.size() || !(given = WindowId(arguments[i + 1]))) {
                target.error = QStringLiteral("zanto-saver: %1 needs a window id").arg(arguments[i]);
                return target;
            }
            // Steps over the id, so it is not read as a switch.
            ++i;
        }
    }
    // An explicit id beats the root switch, whichever came first.
    if (given) {
        target.ownWindow = false;
        target.window = *given;
    } else if (root) {
        target.ownWindow = false;
        if (xscreensaverWindow.isEmpty()) {
            target.root = true;
        } else if (const std::optional<quint32> host = WindowId(xscreensaverWindow)) {
            target.window = *host;
        } else {
            target.error = QStringLiteral("zanto-saver: XSCREENSAVER_WINDOW is no window id");
        }
    }
    return target;
}

QSize HostWindowSize(const SaverTarget &target, QString &error) {
    int screenNumber = 0;
    // Held open to the end: a server whose last client leaves resets itself, and one that resets
    // just then would refuse Qt's own connection.
    static std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(nullptr, &xcb_disconnect);
    // On a repeated call the new connection is opened before the old one is closed.
    connection.reset(xcb_connect(nullptr, &screenNumber));
    // xcb_connect returns an object even on failure, so the error state is tested and not the
    // pointer.
    if (xcb_connection_has_error(connection.get())) {
        error = QStringLiteral("zanto-saver: cannot open the X display \"%1\"")
                    .arg(qEnvironmentVariable("DISPLAY"));
        return {};
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        error = QStringLiteral("zanto-saver: the X display has no screen %1").arg(screenNumber);
        return {};
    }
    // A window of our own will fill the screen, so the root window's size stands for it.
    const xcb_window_t window = target.root || target.ownWindow ? screens.data->root : target.window;
    xcb_generic_error_t *failure = nullptr;
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window), &failure),
        &std::free);
    // Stays null when the lookup succeeds, which free accepts.
    std::free(failure);
    if (!geometry) {
        error = QStringLiteral("zanto-saver: no window 0x%1 to draw in").arg(window, 0, 16);
        return {};
    }
    return QSize(geometry->width, geometry->height);
}

} // namespace zanto
