/*
 * Assembles the texts that error boxes show, by string operations that never search inserted text
 * for placeholders.
 */
#include "WizError.h"

namespace zanto {

QString ErrorBoxText(const QString &text) {
    // "Failed" gains a stop; "Sure!" does not, as "!" sorts before ".".
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

QString UnableToWriteText(const QString &path) {
    return QStringLiteral("Unable to write to %1").arg(path);
}

QString FillPlaceholders(const QString &text, const QStringList &args) {
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0 || next >= args.size()) {
            result += QStringView(text).mid(from);
            return result;
        }
        result += QStringView(text).mid(from, at - from);
        result += args[next++];
        // Steps past the marker in `text`, so a "%s" within an argument stays literal.
        from = at + 2;
    }
}

} // namespace zanto
