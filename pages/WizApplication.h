#pragma once
// The application object of the wizard: its name, and no quitting when the last page hides (pages
// are hidden and shown; only the start page's Quit, or closing the start page, ends the program).
//
// The pages are laid out in fixed pixels for a screen of about 1920 x 1080. On a larger monitor
// whose desktop does not scale (a 4K monitor at 96 dots an inch), the wizard is scaled there as Qt
// scales a desktop's windows, so the page keeps its share of that monitor, its fonts and logo grow
// with it and every position stays in proportion; each monitor gets its own scale (a 4K monitor
// beside a 1080p one: 2 and 1). Where the desktop scales already (Xft.dpi, Qt's own scale
// variables), that scale stands.
#include <QApplication>
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTranslator>

#include <vector>

namespace zanto {

// The scale the wizard's pages take on a monitor of `screen` pixels whose desktop sets `xftDpi`
// (0: not set): 1 where the desktop scales or the monitor is no larger than 1920 x 1080, else the
// monitor's size over that, in quarter steps, rounded down.
double PageScale(QSize screen, double xftDpi);

// A monitor of the X display, as RandR names it.
struct Monitor {
    QString name;
    QSize size;
};

// The value of QT_SCREEN_SCALE_FACTORS that gives each monitor its page scale, by name
// ("DP-1=2;HDMI-1=1"); empty when no monitor is scaled. A monitor whose name Qt could not read back
// (empty, or holding "=" or ";") keeps Qt's own scale.
QByteArray ScreenScaleFactors(const std::vector<Monitor> &monitors, double xftDpi);

class WizApplication : public QApplication {
    Q_OBJECT
public:
    WizApplication(int &argc, char **argv);
    // Qt's own texts (the buttons of boxes, the picture dialog, dates) in the catalogue's language
    // ("de", "en"; empty: left as they are). False when Qt has no translation for it.
    bool SpeakLanguage(const QString &language);

private:
    QTranslator qtTexts_;
};

} // namespace zanto
