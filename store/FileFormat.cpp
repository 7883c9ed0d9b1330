/*
 * Turns list positions into keys and back and cuts separated values into trimmed fields, one per
 * call, the rest staying in the caller's string.
 */
#include "FileFormat.h"

#include "ProfileFile.h"

namespace zanto {

QString TwoDigits(int number) {
    QString text = QString::number(number);
    if (text.size() < 2)
        text.prepend(QLatin1Char('0'));
    return text;
}

QString Trimmed(const QString &text) {
    auto isBlank = [](QChar c) { return c.unicode() <= 32; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// "Spin|6|1" returns "Spin" and leaves "6|1"; without a separator the whole text is the head and
// the rest becomes empty.
QString SplitFirst(QString &text, char16_t separator) {
    const qsizetype at = text.indexOf(QChar(separator));
    if (at < 0) {
        const QString head = Trimmed(text);
        text.clear();
        return head;
    }
    const QString head = Trimmed(text.left(at));
    text = Trimmed(text.mid(at + 1));
    return head;
}

int LastListPosition(const ProfileFile &file, const QString &section, int items) {
    int last = 0;
    for (const QString &key : file.ReadSection(section)) {
        bool number = false;
        const int position = key.toInt(&number);
        // Formatting the number again rejects other spellings such as "7" for "07". With 10 items,
        // keys "03" and "12" give 3.
        if (number && position > last && position <= items && TwoDigits(position) == key)
            last = position;
    }
    return last;
}

} // namespace zanto
