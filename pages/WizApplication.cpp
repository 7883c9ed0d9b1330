#include "WizApplication.h"

#include <QLibraryInfo>
#include <QLocale>

namespace zanto {

WizApplication::WizApplication(int &argc, char **argv) : QApplication(argc, argv) {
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
