// Lays out the X display's monitors, makes the wizard's application object on it and prints what
// Qt made of each monitor: "<name> <device pixel ratio>" per screen, the primary screen's name, and
// which scale variables are still set for programs the wizard starts.
//
// Usage: WizApplicationDriver [--xft-dpi N] [NAME:WxH+X+Y ...]; needs xrandr. The first monitor is
// the primary; without monitors the display keeps the one that covers its whole screen.
#include "WizApplication.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct MonitorRequest {
    std::string name;
    int width = 0, height = 0, x = 0, y = 0;
};

// Replaces the display's monitors by `monitors` with xrandr; the first takes the screen's output and
// is the primary. False when the server does not take them.
bool SetMonitors(const std::vector<MonitorRequest> &monitors) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const MonitorRequest &m = monitors[i];
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(m.width)
                                     .arg(m.width / 4)
                                     .arg(m.height)
                                     .arg(m.height / 4)
                                     .arg(m.x)
                                     .arg(m.y);
        const QString name = QString::fromStdString((i == 0 ? "*" : "") + m.name);
        QProcess xrandr;
        xrandr.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), name, geometry,
                                                i == 0 ? QStringLiteral("screen") : QStringLiteral("none")});
        if (!xrandr.waitForFinished(10000) || xrandr.exitStatus() != QProcess::NormalExit ||
            xrandr.exitCode() != 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<MonitorRequest> monitors;
    std::string xftDpi;
    const QRegularExpression pattern(QStringLiteral("^([^:]+):(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--xft-dpi") == 0 && i + 1 < argc) {
            xftDpi = argv[++i];
            continue;
        }
        const QRegularExpressionMatch match = pattern.match(QString::fromLocal8Bit(argv[i]));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "not a monitor: %s\n", argv[i]);
            return 2;
        }
        monitors.push_back({match.captured(1).toStdString(), match.captured(2).toInt(),
                            match.captured(3).toInt(), match.captured(4).toInt(), match.captured(5).toInt()});
    }
    // Held open while the application starts: the server forgets its monitors when its last
    // client leaves.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    if (!monitors.empty() && !SetMonitors(monitors)) {
        std::fprintf(stderr, "the X server took no monitors\n");
        return 3;
    }
    if (!xftDpi.empty()) {
        const std::string resources = "Xft.dpi:\t" + xftDpi + "\n";
        xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(resources.size()), resources.data());
    }
    // Everything above reached the server before the application asks it.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));

    zanto::WizApplication app(argc, argv);
    for (const QScreen *screen : QGuiApplication::screens())
        std::printf("%s %g\n", qPrintable(screen->name()), screen->devicePixelRatio());
    std::printf("primary %s\n", qPrintable(QGuiApplication::primaryScreen()->name()));
    for (const char *variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
        if (qEnvironmentVariableIsSet(variable))
            std::printf("set %s\n", variable);
    return 0;
}
