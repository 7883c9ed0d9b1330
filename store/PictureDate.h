#pragma once
// The date a photo was taken, from the EXIF data of a JPEG, TIFF, PNG, WebP or HEIC file: the original
// date, else the digitized one, else the date the file was last written by the camera. Read when a
// picture is picked, because the bitmap it becomes carries no EXIF data.
//
// Only the head of a regular file is read (opened without blocking, at most PictureDateHeadBytes; a HEIC file
// whole, up to the picture file limit, its metadata found by libheif), and every offset in it is
// checked, so a damaged or hostile file gives no date and nothing worse. Nothing
// here throws.
#include <QByteArray>
#include <QString>

namespace zanto {

// How much of a file's start is searched for its EXIF block.
inline constexpr qint64 PictureDateHeadBytes = qint64(1) << 20;

// "yyyy-MM-dd hh:mm:ss", or empty when the file has no (valid) date.
QString ReadDateTaken(const QString &path);
// The same for the bytes of a file's head (of a whole HEIC file).
QString DateTakenIn(const QByteArray &head);

} // namespace zanto
