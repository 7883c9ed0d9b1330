#pragma once
// The kinds of picture file this program reads, told apart once: from a picked file's content when
// it is picked, and from a stored file's name when a saver shows it. A file is then read only as
// that kind, by that kind's own reader, never by one that guesses from what the file holds.
#include <QByteArray>
#include <QString>

#include <optional>

namespace zanto {

enum class PictureFormat { Bitmap, Jpeg, Png, Gif, Webp, Tiff, Heif };

// How many leading bytes FormatOfContent looks at.
inline constexpr int FormatSignatureBytes = 32;

// The kind of picture that `start` (a file's first bytes) begins as; nothing when it is none of them.
std::optional<PictureFormat> FormatOfContent(const QByteArray &start);
// The kind a stored picture's name says (the extensions of PictureKinds.h, any letter case): the
// only kinds a saver keeps. Nothing for any other name.
std::optional<PictureFormat> FormatOfStoredName(const QString &name);
// The name of Qt's image plugin for the kind ("jpeg", "png"...); empty for HEIF, which Qt does not read.
QByteArray QtFormatName(PictureFormat format);

} // namespace zanto
