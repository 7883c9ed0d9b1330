#pragma once
// Which message catalogue and help file the programs show: a catalogue the user put in place, else
// the shipped one of the desktop's language, else the English one. Shipped translations lie beside
// the English "ZANTOWiz.MSG" and "ZANTO.HLP" as "ZANTOWiz.<language>.MSG" and "ZANTO.<language>.HLP".
#include <QString>
#include <QStringList>

namespace zanto {

// The languages the desktop asks for, most wanted first, as glibc takes them: the colon list of
// LANGUAGE, then the first of LC_ALL, LC_MESSAGES and LANG that is set. "de_DE.UTF-8@euro" gives
// "de" (and "de_DE" before it); "C" and "POSIX" give nothing.
QStringList DesktopLanguages();

struct CatalogueChoice {
    QString catalogue;
    QString help;
};

// The catalogue and help to use. `userFolder` may hold the user's own "ZANTOWiz.MSG" (with its
// "ZANTO.HLP"), which always wins; a "ZANTOWiz.MSG" in `programFolder` that is not English (a
// translation the user copied over it) wins next; then the first of `languages` with a shipped
// translation; English otherwise, also for "en". Both folders end with the separator.
CatalogueChoice ChooseCatalogue(const QString &programFolder, const QString &userFolder,
                                const QStringList &languages);

} // namespace zanto
