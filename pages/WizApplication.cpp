#include "WizApplication.h"

#include <QLibraryInfo>
#include <QLocale>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace zanto {

namespace {

// The screen the pages were laid out for, and Qt's own base resolution.
constexpr QSize DesignScreen(1920, 1080);
constexpr double BaseDpi = 96.0;
const char *const ScaleVariable = "QT_SCALE_FACTOR";

// Scales that the user or the desktop gave Qt; the wizard adds none then.
bool QtScaleGiven() {
    for (const char *name :
         {ScaleVariable, "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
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

// The size of the X display's first screen and its Xft.dpi, read on a connection of its own; an
// empty size where there is no X display (Qt then runs on another platform, which scales itself).
struct XDesktop {
    QSize size;
    double xftDpi = 0.0;
};

using XConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// The connection ReadXDesktop opened, held until Qt has its own: a virtual X server that resets
// when its last client leaves would otherwise be resetting as Qt connects.
XConnection &HeldConnection() {
    static XConnection connection(nullptr, &xcb_disconnect);
    return connection;
}

XDesktop ReadXDesktop() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return {};
    if (platform.isEmpty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return {};
    XConnection &connection = HeldConnection();
    connection.reset(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return {};
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    if (screens.rem == 0)
        return {};
    XDesktop desktop;
    desktop.size = QSize(screens.data->width_in_pixels, screens.data->height_in_pixels);
    // The resources as the desktop set them, of at most 64 KB.
    const xcb_get_property_cookie_t asked = xcb_get_property(
        connection.get(), 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection.get(), asked, nullptr), &std::free);
    if (reply && reply->format == 8)
        desktop.xftDpi = XftDpiIn(QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                             xcb_get_property_value_length(reply.get())));
    return desktop;
}

// Whether ScaleThePages gave Qt a scale (read once the application object is made).
bool pagesScaledHere = false;

// Gives Qt the pages' scale before the application object reads it.
int &ScaleThePages(int &argc) {
    if (!QtScaleGiven()) {
        const XDesktop desktop = ReadXDesktop();
        if (const double scale = PageScale(desktop.size, desktop.xftDpi); scale > 1.0)
            pagesScaledHere = qputenv(ScaleVariable, QByteArray::number(scale));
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

WizApplication::WizApplication(int &argc, char **argv) : QApplication(ScaleThePages(argc), argv) {
    // The scale is the wizard's own: programs it starts (the saver's preview) take the desktop's.
    if (pagesScaledHere)
        qunsetenv(ScaleVariable);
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
