#pragma once
// The text rules that the saver's settings files share with the engine: the field separator of
// two-field values, list key numbers, trimming, and the names of the files a saver is made of.
#include <QString>

namespace zanto {

class ProfileFile;

inline constexpr char16_t FieldSeparator = u'|';
inline const QString SequenceFileName = QStringLiteral("ZANTO.SEQ");
inline const QString EffectDefault = QStringLiteral("Spin|6|1");

// The key of list position `number`: "00", "07", "42", "100", "-3".
QString TwoDigits(int number);
// Characters 0 to 32 removed at both ends.
QString Trimmed(const QString &text);
// Splits `text` at its first `separator`: returns the trimmed head, leaves the trimmed rest in `text`.
QString SplitFirst(QString &text, char16_t separator);
// The last list position up to `items` that has a key in the section: positions after it read
// empty, so a huge "Items" in a file from elsewhere costs no more than the keys the file holds.
int LastListPosition(const ProfileFile &file, const QString &section, int items);

} // namespace zanto
