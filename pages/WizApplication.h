#pragma once
// The application object of the wizard: its name, and no quitting when the last page hides (pages
// are hidden and shown; only the start page's Quit, or closing the start page, ends the program).
#include <QApplication>
#include <QTranslator>

namespace zanto {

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
