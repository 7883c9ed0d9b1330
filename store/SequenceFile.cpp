// The sequence file rules: the writers and readers of "ZANTO.SEQ". Each opens the file by its path,
// works, flushes when it wrote, and lets it go; nothing is kept between calls.
#include "SequenceFile.h"

#include "FileFormat.h"
#include "FileSystem.h"
#include "ProfileFile.h"
#include "WizError.h"

#include <QSet>

#include <algorithm>

namespace zanto {

namespace {

// Keeps picture sequences in one settings file. The INDEX section lists the sequence names under
// numbered keys, with "Items" as the highest position and with the speed and screen options that
// the sequences share. Each listed name is also a section, holding its pictures by number, its own
// options and the notes for each position. Readers go from INDEX to those sections and skip empty
// positions; writers number from 1 without gaps, so they first read the old "Items" to clear what
// a shorter list would leave behind. Writers check names before they change anything and end with
// Flush.
const QString IndexSection = QStringLiteral("INDEX");
const QString ItemsKey = QStringLiteral("Items");
const QString SpeedKey = QStringLiteral("Speed");
const QString EffectKey = QStringLiteral("Effect");
const QString OrderKey = QStringLiteral("Order");
const QString CaptionKey = QStringLiteral("Caption");
const QString MotionKey = QStringLiteral("Motion");
const QString ScreensKey = QStringLiteral("Screens");
const QString TakenPrefix = QStringLiteral("Taken");
const QString WordsPrefix = QStringLiteral("Words");
// The value SpeedValue gives for Slow, so a file without a "Speed" key reads as Slow.
constexpr int DefaultSpeedValue = 30;

// Values of options that are switched on; an option that is off has no key.
const QString ShuffleValue = QStringLiteral("Shuffle");
const QString PanZoomValue = QStringLiteral("PanZoom");
const QString EachScreenValue = QStringLiteral("Each");

QString CaptionValue(CaptionKind kind) {
    for (const CaptionChoice &choice : CaptionChoices)
        if (choice.kind == kind && kind != CaptionKind::None)
            return QLatin1String(choice.name);
    return {};
}

CaptionKind CaptionFromValue(const QString &value) {
    for (const CaptionChoice &choice : CaptionChoices)
        if (choice.kind != CaptionKind::None &&
            value.compare(QLatin1String(choice.name), Qt::CaseInsensitive) == 0)
            return choice.kind;
    return CaptionKind::None;
}

// A missing key reads as an empty text and so matches no option value; letter case does not count.
bool IsValue(const ProfileFile &file, const QString &section, const QString &key, const QString &value) {
    return file.ReadString(section, key, QString()).compare(value, Qt::CaseInsensitive) == 0;
}

// A key that holds `value`, or no key at all when it is empty (an option left off).
void WriteOrDelete(ProfileFile &file, const QString &section, const QString &key, const QString &value) {
    // Deleting matters most for INDEX, which SaveSequence does not erase: an option switched off
    // there would otherwise keep its old value.
    if (value.isEmpty())
        file.DeleteKey(section, key);
    else
        file.WriteString(section, key, value);
}

// Own words as the file keeps them: one line, no control characters, blanks trimmed, bounded.
QString CleanWords(const QString &words) {
    QString clean;
    clean.reserve(words.size());
    for (const QChar c : words)
        clean.append(c.unicode() < 32 || c.unicode() == 127 ? QLatin1Char(' ') : c);
    // Trimming comes after the replacement, so a line break at either end goes too: a tab, "Sea"
    // and a line break become " Sea " and then "Sea". The cut comes last and bounds the text
    // without the quotes WriteNotes adds.
    return Trimmed(clean).left(MaxCaptionLength);
}

bool HasControlCharacter(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

// A value that, written as it is, reads back in the same form: reads strip blanks and one pair of
// matching quotes.
bool KeepsItsForm(const QString &text) {
    if (text != Trimmed(text))
        return false;
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && text.back() == first)
            return false;
    }
    return true;
}

// A value the file gives back unchanged, and one that a name of our own may be.
bool ReadsBackUnchanged(const QString &text) {
    return KeepsItsForm(text) && !HasControlCharacter(text);
}

// The section of a sequence name: the name trimmed; empty (no sequence) when it is blank or names
// the list's own section, as a name in a file made elsewhere may.
QString SequenceSection(const QString &name) {
    const QString section = Trimmed(name);
    return section.compare(IndexSection, Qt::CaseInsensitive) == 0 ? QString() : section;
}

// Throws at the first bad name. Callers run it before they open the file, so a refused list
// changes nothing.
void CheckPictureNames(const QStringList &pictures) {
    for (const QString &picture : pictures)
        if (!IsValidPictureName(picture))
            throw WizError(QStringLiteral("Invalid filename"));
}

// The non-empty values at positions 1 to "Items" of a section.
QStringList ReadList(const ProfileFile &file, const QString &section) {
    // Without "Items" the list is empty. Gaps close up: with "Items" 3 and position 2 empty,
    // positions 1 and 3 become indexes 0 and 1, so an index in the result does not tell the
    // position in the file.
    const int count = LastListPosition(file, section, file.ReadInteger(section, ItemsKey, 0));
    QStringList values;
    for (int position = 1; position <= count; ++position) {
        QString value = file.ReadString(section, TwoDigits(position), QString());
        if (!value.isEmpty())
            values.append(std::move(value));
    }
    return values;
}

// Index 0 goes to position 1. Neither sets "Items" nor removes higher positions; the caller does
// both.
void WritePositions(ProfileFile &file, const QString &section, const QStringList &values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        file.WriteString(section, TwoDigits(static_cast<int>(i + 1)), values[i]);
}

// The sequence names of the list; an entry that names no sequence is passed over.
QStringList ReadNames(const ProfileFile &file) {
    QStringList names = ReadList(file, IndexSection);
    names.removeIf([](const QString &name) { return SequenceSection(name).isEmpty(); });
    return names;
}

// Writes the list of names, each so that it reads back as it is (a name from a file made elsewhere
// may need quotes to keep its own).
void WriteNames(ProfileFile &file, QStringList names) {
    for (QString &name : names)
        if (!KeepsItsForm(name))
            name = QLatin1Char('"') + name + QLatin1Char('"');
    WritePositions(file, IndexSection, names);
}

// The notes of positions 1 to `count`; none is written for an empty one.
void WriteNotes(ProfileFile &file, const QString &section, const QList<PictureNote> &notes, qsizetype count) {
    // The note list may be shorter or longer than the picture list; notes beyond `count` are
    // ignored.
    for (qsizetype i = 0; i < std::min(count, notes.size()); ++i) {
        const QString position = TwoDigits(static_cast<int>(i + 1));
        const QString taken = Trimmed(notes[i].taken);
        const QString words = CleanWords(notes[i].words);
        // A `taken` text with a control character is left out whole, whereas words have such
        // characters replaced by blanks.
        if (!taken.isEmpty() && !HasControlCharacter(taken))
            file.WriteString(section, TakenPrefix + position, taken);
        // Reading strips one pair of quotes, so this added pair protects words that themselves
        // begin and end with quotes, or end in a blank after the cut.
        if (!words.isEmpty())
            file.WriteString(section, WordsPrefix + position, QLatin1Char('"') + words + QLatin1Char('"'));
    }
}

// The pictures of a section with the note of each one's position.
void ReadRows(const ProfileFile &file, const QString &section, QStringList &pictures,
              QList<PictureNote> &notes) {
    const int count = LastListPosition(file, section, file.ReadInteger(section, ItemsKey, 0));
    for (int position = 1; position <= count; ++position) {
        const QString key = TwoDigits(position);
        QString value = file.ReadString(section, key, QString());
        // An empty position is skipped together with its notes, which keeps both lists the same
        // length, with each note at its picture's index.
        if (value.isEmpty())
            continue;
        pictures.append(std::move(value));
        notes.append({file.ReadString(section, TakenPrefix + key, QString()),
                      file.ReadString(section, WordsPrefix + key, QString())});
    }
}

// Both ends are included; nothing is deleted when `from` lies beyond `to`, as when a list has
// grown.
void DeletePositions(ProfileFile &file, const QString &section, int from, int to) {
    to = LastListPosition(file, section, to);
    for (int position = from; position <= to; ++position)
        file.DeleteKey(section, TwoDigits(position));
}

// Clears both kinds of note from position 1, including those of positions that hold no picture.
void DeleteNotes(ProfileFile &file, const QString &section, int to) {
    to = LastListPosition(file, section, to);
    for (int position = 1; position <= to; ++position) {
        file.DeleteKey(section, TakenPrefix + TwoDigits(position));
        file.DeleteKey(section, WordsPrefix + TwoDigits(position));
    }
}

} // namespace

// Each value lies inside the range SpeedFromValue maps back to the same speed: 1 is below 10, 15
// is below 20, and 30 is above both.
int SpeedValue(Speed speed) {
    switch (speed) {
    case Speed::Fast:
        return 1;
    case Speed::Medium:
        return 15;
    case Speed::Slow:
        break;
    }
    return 30;
}

// Takes any number, not just the three that are written: 12 gives Medium, and zero or a negative
// number gives Fast.
Speed SpeedFromValue(int value) {
    if (value < 10)
        return Speed::Fast;
    if (value < 20)
        return Speed::Medium;
    return Speed::Slow;
}

// Only the first field decides, in any letter case; everything but "SPIN", an empty text included,
// gives Random.
Method MethodFromEffect(const QString &effect) {
    QString rest = effect;
    const QString method = SplitFirst(rest, FieldSeparator);
    return method.toUpper() == QLatin1String("SPIN") ? Method::Spin : Method::Random;
}

// Saving writes one of two fixed texts, so other parameters an effect held in the file are not
// carried over.
QString EffectValue(Method method) {
    return method == Method::Spin ? EffectDefault : QStringLiteral("Random|6|1");
}

bool IsValidSequenceName(const QString &name) {
    const QString trimmed = SequenceSection(name);
    if (trimmed.isEmpty())
        return false;
    if (trimmed.contains(QLatin1Char('[')) || trimmed.contains(QLatin1Char(']')))
        return false;
    return ReadsBackUnchanged(trimmed);
}

bool IsValidPictureName(const QString &name) {
    // Picture names become values of the file and names of files in the picture folder.
    return IsPlainName(name) && ReadsBackUnchanged(name);
}

// Matches the lower-case form that Add stores, so "Beach.BMP" is found as "beach.bmp".
bool UsedPictures::Contains(const QString &name) const {
    return lowerNames_.contains(name.toLower());
}

// The set's size grows only for a new name, so `names_` keeps the first spelling of each, in the
// order they were added.
void UsedPictures::Add(const QString &name) {
    const qsizetype known = lowerNames_.size();
    lowerNames_.insert(name.toLower());
    if (lowerNames_.size() != known)
        names_.append(name);
}

void CreateSequenceFile(const QString &path) {
    if (FileAttributes(path) != 0xFFFFFFFFu)
        return; // an existing file is never touched
    ProfileFile file(path);
    file.WriteInteger(IndexSection, ItemsKey, 0);
    file.WriteInteger(IndexSection, SpeedKey, DefaultSpeedValue);
    file.Flush();
}

void AddSequence(const QString &path, const QStringList &list, const QString &badNameText) {
    if (list.isEmpty())
        return;
    const QString name = Trimmed(list.front());
    if (name.isEmpty())
        return;
    if (!IsValidSequenceName(name))
        throw WizError(badNameText);
    // Only the new name is checked: the others are the file's own and are written back as they are.
    QStringList names = list.mid(1);
    names.removeIf([](const QString &other) { return SequenceSection(other).isEmpty(); });
    names.prepend(name);

    ProfileFile file(path);
    const int oldCount = file.ReadInteger(IndexSection, ItemsKey, 0);
    file.WriteInteger(IndexSection, ItemsKey, static_cast<int>(names.size()));
    file.WriteString(name, EffectKey, EffectDefault);
    WriteNames(file, names);
    // Entries the old list held beyond the new length (its skipped gaps) go.
    DeletePositions(file, IndexSection, static_cast<int>(names.size()) + 1, oldCount);
    file.Flush();
}

void SaveSequence(const QString &path, const QString &name, const QStringList &pictures, Method method,
                  Speed speed, const SequenceExtras &extras) {
    const QString section = SequenceSection(name);
    if (section.isEmpty())
        return;
    CheckPictureNames(pictures);

    ProfileFile file(path);
    file.EraseSection(section);
    file.WriteInteger(IndexSection, SpeedKey, SpeedValue(speed));
    WriteOrDelete(file, IndexSection, ScreensKey, extras.eachScreen ? EachScreenValue : QString());
    file.WriteInteger(section, ItemsKey, static_cast<int>(pictures.size()));
    file.WriteString(section, EffectKey, EffectValue(method));
    WriteOrDelete(file, section, OrderKey,
                  extras.show.order == PictureOrder::Shuffled ? ShuffleValue : QString());
    WriteOrDelete(file, section, CaptionKey, CaptionValue(extras.show.caption));
    WriteOrDelete(file, section, MotionKey, extras.show.motion == Motion::PanZoom ? PanZoomValue : QString());
    WritePositions(file, section, pictures);
    WriteNotes(file, section, extras.notes, pictures.size());
    file.Flush();
}

void RewritePictures(const QString &path, const QString &name, int previousCount, const QStringList &pictures,
                     const QList<PictureNote> &notes) {
    const QString section = SequenceSection(name);
    if (section.isEmpty())
        return;
    CheckPictureNames(pictures);

    ProfileFile file(path);
    // Every position the old list used, gaps included, so none of it is left behind.
    const int previous = std::max(previousCount, file.ReadInteger(section, ItemsKey, 0));
    DeleteNotes(file, section, previous);
    DeletePositions(file, section, 1, previous);
    file.WriteInteger(section, ItemsKey, static_cast<int>(pictures.size()));
    WritePositions(file, section, pictures);
    WriteNotes(file, section, notes, pictures.size());
    file.Flush();
}

bool DeleteSequence(const QString &path, const QString &name) {
    const QString wanted = Trimmed(name);
    if (wanted.isEmpty())
        return false;

    ProfileFile file(path);
    QStringList names = ReadNames(file);
    qsizetype found = -1;
    for (qsizetype i = 0; i < names.size() && found < 0; ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            found = i;
    if (found < 0)
        return false; // not listed: the file stays as it is

    const QString section = names[found];
    // Every position up to "Items", skipped gaps included.
    DeletePositions(file, IndexSection, 1, file.ReadInteger(IndexSection, ItemsKey, 0));
    names.removeAt(found);
    file.WriteInteger(IndexSection, ItemsKey, static_cast<int>(names.size()));
    WriteNames(file, names);
    file.EraseSection(section);
    file.Flush();
    return true;
}

void RenameSequence(const QString &path, const QString &name, const QString &newName,
                    const QString &badNameText, const QString &takenText) {
    const QString wanted = Trimmed(name);
    const QString renamed = Trimmed(newName);
    if (renamed == wanted)
        return;
    if (!IsValidSequenceName(renamed))
        throw WizError(badNameText);
    ProfileFile file(path);
    // The list entry is changed where it stands, so the list keeps its order and its layout.
    const int count = LastListPosition(file, IndexSection, file.ReadInteger(IndexSection, ItemsKey, 0));
    int found = 0;
    QString section;
    for (int position = 1; position <= count; ++position) {
        const QString listed = SequenceSection(file.ReadString(IndexSection, TwoDigits(position), QString()));
        if (listed.isEmpty())
            continue;
        if (found == 0 && listed.compare(wanted, Qt::CaseInsensitive) == 0) {
            found = position;
            section = listed;
        } else if (listed.compare(renamed, Qt::CaseInsensitive) == 0) {
            throw WizError(FillPlaceholders(takenText, {renamed}));
        }
    }
    if (found == 0)
        return;
    // Every key is read before the old section goes: the two names may differ only in letter case.
    QList<std::pair<QString, QString>> keys;
    for (const QString &key : file.ReadSection(section)) {
        QString value = file.ReadString(section, key, QString());
        if (!KeepsItsForm(value))
            value = QLatin1Char('"') + value + QLatin1Char('"');
        keys.append({key, value});
    }
    file.EraseSection(section);
    for (const auto &[key, value] : keys)
        file.WriteString(renamed, key, value);
    file.WriteString(IndexSection, TwoDigits(found), renamed);
    file.Flush();
}

QStringList ReadSequenceList(const QString &path) {
    return ReadNames(ProfileFile(path));
}

static bool ReadSequenceFrom(const ProfileFile &file, const QString &name, Sequence &out) {
    const QString section = SequenceSection(name);
    if (section.isEmpty())
        return false;
    out.effect = file.ReadString(section, EffectKey, EffectDefault);
    out.method = MethodFromEffect(out.effect);
    out.show.order =
        IsValue(file, section, OrderKey, ShuffleValue) ? PictureOrder::Shuffled : PictureOrder::Listed;
    out.show.caption = CaptionFromValue(file.ReadString(section, CaptionKey, QString()));
    out.show.motion = IsValue(file, section, MotionKey, PanZoomValue) ? Motion::PanZoom : Motion::Still;
    out.pictures.clear();
    out.notes.clear();
    ReadRows(file, section, out.pictures, out.notes);
    return true;
}

bool ReadSequence(const QString &path, const QString &name, Sequence &out) {
    return !SequenceSection(name).isEmpty() && ReadSequenceFrom(ProfileFile(path), name, out);
}

static SaverSettings ReadSaverSettingsFrom(const ProfileFile &file) {
    SaverSettings saver;
    saver.speedValue = file.ReadInteger(IndexSection, SpeedKey, DefaultSpeedValue);
    saver.speed = SpeedFromValue(saver.speedValue);
    saver.eachScreen = IsValue(file, IndexSection, ScreensKey, EachScreenValue);
    return saver;
}

SaverSequences ReadAllSequences(const QString &path) {
    const ProfileFile file(path);
    SaverSequences all{ReadSaverSettingsFrom(file), {}};
    for (const QString &name : ReadNames(file)) {
        NamedSequence named{name, {}};
        if (ReadSequenceFrom(file, name, named.sequence))
            all.sequences.append(std::move(named));
    }
    return all;
}

SaverSettings ReadSaverSettings(const QString &path) {
    return ReadSaverSettingsFrom(ProfileFile(path));
}

QStringList ReadPictures(const QString &path, const QString &name) {
    const QString section = SequenceSection(name);
    if (section.isEmpty())
        return {};
    return ReadList(ProfileFile(path), section);
}

UsedPictures GatherUsedPictures(const QString &path) {
    // Every write flushed before its rule ended, so the file on disk is current.
    const ProfileFile file(path);
    UsedPictures used;
    const int sequences = LastListPosition(file, IndexSection, file.ReadInteger(IndexSection, ItemsKey, 0));
    for (int position = 1; position <= sequences; ++position) {
        const QString section =
            SequenceSection(file.ReadString(IndexSection, TwoDigits(position), QString()));
        if (section.isEmpty())
            continue; // names no sequence
        const int pictures = LastListPosition(file, section, file.ReadInteger(section, ItemsKey, 0));
        for (int item = 1; item <= pictures; ++item) {
            const QString picture = file.ReadString(section, TwoDigits(item), QString());
            if (!picture.isEmpty())
                used.Add(picture);
        }
    }
    return used;
}

} // namespace zanto
