#include "WizApplication.h"

#include <QLibraryInfo>
#include <QLocale>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zanto {

namespace {

// The screen the pages were laid out for, and Qt's own base resolution.
constexpr QSize DesignScreen(1920, 1080);
constexpr double BaseDpi = 96.0;
const char *const ScaleVariable = "QT_SCALE_FACTOR";
const char *const ScreenFactorsVariable = "QT_SCREEN_SCALE_FACTORS";

// Scales that the user or the desktop gave Qt; the wizard adds none then.
bool QtScaleGiven() {
    for (const char *name :
         {ScaleVariable, ScreenFactorsVariable, "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
        if (qEnvironmentVariableIsSet(name))
            return true;
    return false;
}

// The value of "Xft.dpi" in the X resources `resources`; 0 when not set.
double XftDpiIn(const QByteArray &resources) {
    for (const QByteArray &line : resources.split('\n')) {
        const QByteArray setting = line.trimmed();
        if (!setting.startsWith("Xft.dpi:"))
            continue;
        bool ok = false;
        const double dpi = setting.mid(8).trimmed().toDouble(&ok);
        return ok && dpi > 0.0 ? dpi : 0.0;
    }
    return 0.0;
}

// The X display's first screen: its size, its RandR monitors and its Xft.dpi, read on a connection
// of its own; an empty size where there is no X display (Qt then runs on another platform, which
// scales itself), and no monitors where the server has no RandR 1.5.
struct XDesktop {
    QSize size;
    std::vector<Monitor> monitors;
    double xftDpi = 0.0;
};

using XConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;
template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> XReply<Reply> Owned(Reply *reply) {
    return XReply<Reply>(reply, &std::free);
}

// The connection ReadXDesktop opened, held until Qt has its own: a virtual X server that resets
// when its last client leaves would otherwise be resetting as Qt connects.
XConnection &HeldConnection() {
    static XConnection connection(nullptr, &xcb_disconnect);
    return connection;
}

// The active monitors of `root` with their names. The requests of each step go out together, so
// the whole read costs the server three round trips.
std::vector<Monitor> ReadMonitors(xcb_connection_t *connection, xcb_window_t root) {
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr == nullptr || !randr->present)
        return {};
    const xcb_randr_query_version_cookie_t versionAsked = xcb_randr_query_version(connection, 1, 5);
    const xcb_randr_get_monitors_cookie_t monitorsAsked = xcb_randr_get_monitors(connection, root, 1);
    const auto version = Owned(xcb_randr_query_version_reply(connection, versionAsked, nullptr));
    auto monitors = Owned(xcb_randr_get_monitors_reply(connection, monitorsAsked, nullptr));
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 5) || !monitors)
        return {};
    std::vector<xcb_get_atom_name_cookie_t> namesAsked;
    std::vector<Monitor> found;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        namesAsked.push_back(xcb_get_atom_name(connection, it.data->name));
        found.push_back({QString(), QSize(it.data->width, it.data->height)});
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        if (const auto name = Owned(xcb_get_atom_name_reply(connection, namesAsked[i], nullptr)))
            found[i].name = QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                              xcb_get_atom_name_name_length(name.get()));
    return found;
}

XDesktop ReadXDesktop() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    if (platform.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return {};
    XConnection &held = HeldConnection();
    held.reset(xcb_connect(nullptr, nullptr));
    xcb_connection_t *connection = held.get();
    if (xcb_connection_has_error(connection))
        return {};
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (screens.rem == 0)
        return {};
    xcb_prefetch_extension_data(connection, &xcb_randr_id);
    XDesktop desktop;
    desktop.size = QSize(screens.data->width_in_pixels, screens.data->height_in_pixels);
    // The resources as the desktop set them, of at most 64 KB.
    const xcb_get_property_cookie_t asked = xcb_get_property(
        connection, 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    desktop.monitors = ReadMonitors(connection, screens.data->root);
    const auto reply = Owned(xcb_get_property_reply(connection, asked, nullptr));
    if (reply && reply->format == 8)
        desktop.xftDpi = XftDpiIn(QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                             xcb_get_property_value_length(reply.get())));
    return desktop;
}

// The variable ScaleThePages gave Qt, if any (read once the application object is made).
const char *pagesScaledBy = nullptr;

// Gives Qt the pages' scale before the application object reads it: per monitor where RandR names
// the monitors, else one scale for the whole screen.
int &ScaleThePages(int &argc) {
    if (QtScaleGiven())
        return argc;
    const XDesktop desktop = ReadXDesktop();
    if (!desktop.monitors.empty()) {
        const QByteArray factors = ScreenScaleFactors(desktop.monitors, desktop.xftDpi);
        if (!factors.isEmpty() && qputenv(ScreenFactorsVariable, factors))
            pagesScaledBy = ScreenFactorsVariable;
    } else if (const double scale = PageScale(desktop.size, desktop.xftDpi); scale > 1.0) {
        if (qputenv(ScaleVariable, QByteArray::number(scale)))
            pagesScaledBy = ScaleVariable;
    }
    return argc;
}

} // namespace

double PageScale(QSize screen, double xftDpi) {
    if (screen.isEmpty() || xftDpi > BaseDpi)
        return 1.0;
    const double share = std::min(double(screen.width()) / DesignScreen.width(),
                                  double(screen.height()) / DesignScreen.height());
    return std::max(1.0, std::floor(share * 4.0) / 4.0);
}

QByteArray ScreenScaleFactors(const std::vector<Monitor> &monitors, double xftDpi) {
    QByteArray factors;
    bool scaled = false;
    for (const Monitor &monitor : monitors) {
        if (monitor.name.isEmpty() || monitor.name.contains(QLatin1Char('=')) ||
            monitor.name.contains(QLatin1Char(';')))
            continue;
        const double scale = PageScale(monitor.size, xftDpi);
        scaled = scaled || scale > 1.0;
        if (!factors.isEmpty())
            factors += ';';
        factors += monitor.name.toUtf8() + '=' + QByteArray::number(scale);
    }
    return scaled ? factors : QByteArray();
}

WizApplication::WizApplication(int &argc, char **argv) : QApplication(ScaleThePages(argc), argv) {
    // The scale is the wizard's own: programs it starts (the saver's preview) take the desktop's.
    if (pagesScaledBy != nullptr)
        qunsetenv(pagesScaledBy);
    HeldConnection().reset();
    // No display name: Qt would append it to the caption of every box.
    setApplicationName(QStringLiteral("ZANTOWiz"));
    setQuitOnLastWindowClosed(false);
}

bool WizApplication::SpeakLanguage(const QString &language) {
    if (language.isEmpty())
        return true;
    const QLocale locale(language);
    QLocale::setDefault(locale);
    if (!qtTexts_.load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return language.startsWith(QLatin1String("en")); // Qt speaks English by itself
    installTranslator(&qtTexts_);
    return true;
}

} // namespace zanto
