#pragma once
// The sequence file "ZANTO.SEQ" of a picture folder: the list of sequences in section "INDEX"
// ("Items", "01"...), the project speed ("INDEX"/"Speed"), and one section per sequence with its
// pictures ("Items", "01"...) and its transition ("Effect"). Every routine opens the file by its
// full path, reads or writes it (flushing what it wrote) and lets it go.
//
// Show options are optional keys that older files never hold and that are written only when on, so
// a file with every option off is exactly what it was before they existed: per sequence "Order"
// (Shuffle), "Caption" (Name, Date, Words), "Motion" (PanZoom) and per picture position "TakenNN"
// (the date its photo was taken) and "WordsNN" (the user's own caption, always written in quotes so
// that it reads back as typed); per project "INDEX"/"Screens" (Each).
//
// A listed name that is "INDEX" in any letter case (a file made elsewhere may hold one) names no
// sequence: no rule reads or writes it as one, and the next rewrite of the list leaves it out.
//
// Errors: a refused write throws WizError("Unable to write to <path>"), keeping what was written
// before. Adding a sequence whose new name the file cannot hold throws WizError(badNameText) before
// anything is written; a picture name that is not a plain file name throws "Invalid filename".
#include <QSet>
#include <QString>
#include <QStringList>

namespace zanto {

enum class Speed { Fast, Medium, Slow };
enum class Method { Spin, Random };

// Values written for each speed: 1, 15, 30.
int SpeedValue(Speed speed);
// Below 10 fast, 10 to 19 medium, else slow.
Speed SpeedFromValue(int value);
// The first field of an Effect value, upper-cased, "SPIN" means spin; anything else random.
Method MethodFromEffect(const QString &effect);
// "Spin|6|1" or "Random|6|1".
QString EffectValue(Method method);

enum class PictureOrder { Listed, Shuffled };
enum class CaptionKind { None, Name, Date, Words };
// Each caption with its name: the "Caption" value in the file (none stands as no key), the Show
// menu's entry "ActionCaption<name>" and its catalogue text "Caption<name>".
struct CaptionChoice {
    CaptionKind kind;
    const char *name;
};
inline constexpr CaptionChoice CaptionChoices[] = {{CaptionKind::None, "None"},
                                                   {CaptionKind::Name, "Name"},
                                                   {CaptionKind::Date, "Date"},
                                                   {CaptionKind::Words, "Words"}};
enum class Motion { Still, PanZoom };

// How a sequence's pictures are shown beyond their transition; all off is how older files read.
struct ShowOptions {
    PictureOrder order = PictureOrder::Listed;
    CaptionKind caption = CaptionKind::None;
    Motion motion = Motion::Still;
    bool operator==(const ShowOptions &) const = default;
};

// What one picture of a sequence carries besides its name: the date its photo was taken
// ("yyyy-MM-dd hh:mm:ss", empty when unknown) and the user's own words for it.
struct PictureNote {
    QString taken;
    QString words;
    bool operator==(const PictureNote &) const = default;
};

// Longest own caption the file takes; longer words are cut.
inline constexpr int MaxCaptionLength = 200;

// What SaveSequence writes beyond the pictures, method and speed.
struct SequenceExtras {
    ShowOptions show;
    QList<PictureNote> notes; // by position; missing entries are empty
    bool eachScreen = false;  // the project: a different picture on each screen
};

struct Sequence {
    QStringList pictures;
    QList<PictureNote> notes; // one per picture
    ShowOptions show;
    Method method = Method::Spin;
    QString effect = QStringLiteral("Spin|6|1"); // the Effect value as stored, for the engine
};

// What the file holds for the whole saver, beside its sequences ("INDEX"): the speed and whether
// each screen shows a picture of its own.
struct SaverSettings {
    Speed speed = Speed::Slow;
    int speedValue = 30; // the Speed value as read, for the engine
    bool eachScreen = false;
};

// True when a sequence name can stand as a section of its own: not "INDEX" in any case, no "[",
// "]", line break or other control character, not empty after trimming.
bool IsValidSequenceName(const QString &name);

// True when a picture name can stand in the file and in the picture folder: a plain file name
// that reads back unchanged (no surrounding blanks or quotes, no control character).
bool IsValidPictureName(const QString &name);

// The pictures that any sequence names, each once (letter case ignored), in first-seen order.
class UsedPictures {
public:
    const QStringList &Names() const { return names_; }
    // Whether a file name is used, without regard to letter case.
    bool Contains(const QString &name) const;
    void Add(const QString &name);

private:
    QStringList names_;
    QSet<QString> lowerNames_;
};

// Writes the file of a new project (empty list, slow), only when no file exists.
void CreateSequenceFile(const QString &path);
// Adds a sequence: `list` is the whole list of names with the new (trimmed) name at its top. Only
// the new name is checked; the others, read from the file, are written back so they read the same.
void AddSequence(const QString &path, const QStringList &list, const QString &badNameText);
// Saves a sequence's pictures, method and the project speed.
void SaveSequence(const QString &path, const QString &name, const QStringList &pictures, Method method,
                  Speed speed, const SequenceExtras &extras = {});
// Rewrites the pictures of a sequence and their notes; `previousCount` is how many pictures were
// read on opening. The sequence's other keys stay.
void RewritePictures(const QString &path, const QString &name, int previousCount, const QStringList &pictures,
                     const QList<PictureNote> &notes = {});
// Deletes a sequence (trimmed name, letter case ignored) from the list and its section. False, and
// nothing changed, when the name is not listed.
bool DeleteSequence(const QString &path, const QString &name);

// Renames a sequence: its section with every key in it and its entry in the list take the new
// (trimmed) name, in its place. Throws WizError(badNameText) for a name the file cannot hold and
// WizError(takenText, "%s" the name) for one another sequence has (letter case ignored), before
// anything is written; a sequence that is not listed, or the same name, changes nothing.
void RenameSequence(const QString &path, const QString &name, const QString &newName,
                    const QString &badNameText, const QString &takenText);

QStringList ReadSequenceList(const QString &path);
// False (and `out` untouched) when the trimmed name is empty.
bool ReadSequence(const QString &path, const QString &name, Sequence &out);
QStringList ReadPictures(const QString &path, const QString &name);
// Every listed sequence with what ReadSequence gives of it, in list order, from one reading of the file.
struct NamedSequence {
    QString name;
    Sequence sequence;
};
struct SaverSequences {
    SaverSettings saver;
    QList<NamedSequence> sequences;
};
SaverSequences ReadAllSequences(const QString &path);
SaverSettings ReadSaverSettings(const QString &path);
UsedPictures GatherUsedPictures(const QString &path);

} // namespace zanto
