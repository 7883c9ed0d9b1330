#pragma once
// The application object of the wizard: its name, and no quitting when the last page hides (pages
// are hidden and shown; only the start page's Quit, or closing the start page, ends the program).
//
// The pages are laid out in fixed pixels for a screen of about 1920 x 1080. On a larger screen
// whose desktop does not scale (a 4K screen at 96 dots an inch), the whole wizard is scaled as Qt
// scales a desktop's windows, so the page keeps its share of the screen, its fonts and logo grow
// with it and every position stays in proportion; where the desktop scales already (Xft.dpi, Qt's
// own scale variables), that scale stands.
#include <QApplication>
#include <QSize>
#include <QTranslator>

namespace zanto {

// The scale the wizard's pages take on a desktop of `screen` pixels whose resources set `xftDpi`
// (0: not set): 1 where the desktop scales or the screen is no larger than 1920 x 1080, else the
// screen's size over that, in quarter steps, rounded down.
double PageScale(QSize screen, double xftDpi);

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
