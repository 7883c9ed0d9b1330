#pragma once
// The kinds of picture file a saver keeps in its picture folder, in one table: their extensions,
// the file format of each, and how a picked picture comes to be stored as one. The install and the
// copy engine take the files of these kinds; the conversion keeps or writes them.
#include <QString>
#include <QStringList>

namespace zanto {

// How a picked file with a kind's extension is kept.
enum class PickedKeeping {
    AsItIs,           // byte for byte under its own name
    AsItIsWhenItFits, // the same when its picture fits the largest screen, else written anew
    WrittenAnew,      // decoded, fitted and written anew
};

struct StoredPictureKind {
    const char *extension; // in capitals, as masks and written names have it; a picked file's in any case
    const char *format;    // the file format, as Qt's image plugins name it
    PickedKeeping picked;
    bool written; // a picture written anew in this format takes this extension
};

inline constexpr StoredPictureKind StoredPictureKinds[] = {
    {".BMP", "bmp", PickedKeeping::AsItIs, false},
    {".JPG", "jpeg", PickedKeeping::AsItIsWhenItFits, true},
    {".JPEG", "jpeg", PickedKeeping::AsItIsWhenItFits, false},
    {".JPE", "jpeg", PickedKeeping::AsItIsWhenItFits, false},
    {".PNG", "png", PickedKeeping::WrittenAnew, true},
};

// The kind whose extension ends a file name, in any letter case; none for any other name.
inline const StoredPictureKind *StoredKindOfName(const QString &name) {
    for (const StoredPictureKind &kind : StoredPictureKinds)
        if (name.endsWith(QLatin1String(kind.extension), Qt::CaseInsensitive))
            return &kind;
    return nullptr;
}

// The extension a picture written anew in `format` takes: ".JPG" for "jpeg", ".PNG" for "png".
inline QString WrittenExtension(const char *format) {
    for (const StoredPictureKind &kind : StoredPictureKinds)
        if (kind.written && qstrcmp(kind.format, format) == 0)
            return QLatin1String(kind.extension);
    return {};
}

// The masks of every kind, as the copy takes them: "*.BMP", "*.JPG"...
inline QStringList StoredPictureMasks() {
    QStringList masks;
    for (const StoredPictureKind &kind : StoredPictureKinds)
        masks.append(QLatin1Char('*') + QLatin1String(kind.extension));
    return masks;
}

// Whether a copy mask names the extension of a kind (in capitals): such a mask takes pictures.
inline bool NamesStoredPictureKind(const QString &mask) {
    for (const StoredPictureKind &kind : StoredPictureKinds)
        if (mask.contains(QLatin1String(kind.extension), Qt::CaseSensitive))
            return true;
    return false;
}

// The name patterns of the files in `format`, as a picture dialog offers them: "*.jpg", "*.jpeg"...
inline QStringList PickPatternsOf(const char *format) {
    QStringList patterns;
    for (const StoredPictureKind &kind : StoredPictureKinds)
        if (qstrcmp(kind.format, format) == 0)
            patterns.append(QLatin1Char('*') + QString::fromLatin1(kind.extension).toLower());
    return patterns;
}

} // namespace zanto
