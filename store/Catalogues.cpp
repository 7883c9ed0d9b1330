/*
 * Turns the desktop's locale variables into an ordered list of language names and picks the
 * catalogue and help file that go with it. ChooseCatalogue walks the list from DesktopLanguages
 * only when neither the user's folder nor the program folder's own catalogue settles the choice.
 * No state is kept between calls.
 */
#include "Catalogues.h"

#include "ProfileFile.h"
#include "ReadOnlyFile.h"

namespace zanto {

namespace {

const QString CatalogueName = QStringLiteral("ZANTOWiz.MSG");
const QString HelpName = QStringLiteral("ZANTO.HLP");

// "de_DE.UTF-8@euro" as the names a translation may carry: "de_DE", then "de".
QStringList LanguagesOfLocale(QString locale) {
    locale = locale.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0).trimmed();
    // Tested after the encoding is cut off, so "C.UTF-8" gives nothing too.
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {};
    QStringList names{locale};
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    if (language != locale)
        names.append(language);
    return names;
}

// A name that can stand in a file name: letters, digits and "_".
bool IsLanguageName(const QString &name) {
    if (name.isEmpty() || name.size() > 16)
        return false;
    // The name becomes part of a path, so "/" and "." must not pass; the bound of 128 shuts out
    // non-ASCII letters, which isLetterOrNumber accepts.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

} // namespace

QStringList DesktopLanguages() {
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    QStringList languages;
    // glibc passes LANGUAGE over while the locale is C.
    const QStringList ofLocale = LanguagesOfLocale(locale);
    // With none of the three variables set, LANGUAGE still counts.
    if (!ofLocale.isEmpty() || locale.isEmpty())
        for (const QString &entry :
             qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
            languages += LanguagesOfLocale(entry);
    languages += ofLocale;
    // The first occurrence stays: LANGUAGE "de:en" with LANG "de_DE.UTF-8" gives "de", "en",
    // "de_DE".
    languages.removeDuplicates();
    return languages;
}

CatalogueChoice ChooseCatalogue(const QString &programFolder, const QString &userFolder,
                                const QStringList &languages) {
    const CatalogueChoice english{programFolder + CatalogueName, programFolder + HelpName};
    if (!userFolder.isEmpty() && RegularFileExists(userFolder + CatalogueName))
        return {userFolder + CatalogueName,
                RegularFileExists(userFolder + HelpName) ? userFolder + HelpName : english.help};
    const QString language =
        ProfileFile(english.catalogue).ReadString(QStringLiteral("COMMON"), QStringLiteral("Language"), {});
    // A missing or blank Language entry counts as English.
    if (!language.trimmed().isEmpty() && language.trimmed() != QLatin1String("en"))
        return english;
    for (const QString &wanted : languages) {
        // Ends the search instead of skipping the name, so "en", "de" gives English even where a
        // German catalogue exists.
        if (wanted == QLatin1String("en") || !IsLanguageName(wanted))
            return english;
        const QString catalogue = programFolder + QStringLiteral("ZANTOWiz.%1.MSG").arg(wanted);
        if (RegularFileExists(catalogue))
            return {catalogue, programFolder + QStringLiteral("ZANTO.%1.HLP").arg(wanted)};
    }
    return english;
}

} // namespace zanto
