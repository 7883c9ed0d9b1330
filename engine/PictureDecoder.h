#pragma once
// Reads one picture file at the size it will be shown: scaled smoothly to fit a screen, keeping its
// proportions, turned upright as its EXIF orientation says. A bitmap larger than the screen is
// reduced while it is read, row by row, and a JPEG by libjpeg's own reduced decoding, so a huge file
// never needs memory for its full size. Any failure (missing, unreadable, truncated, damaged, not a
// picture, not a regular file, over the limits or the budget, stopped) gives a null image; nothing
// is thrown. A file is read only as the format its name says, never as what its content looks like.
// Safe to call on any thread.
#include "PictureBudget.h"

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace zanto {

// What a bitmap may cost: the bytes of a file (or of its pixel rows, as its header promises them).
// Other kinds keep to the picture budget (PictureBudget.h).
inline constexpr qint64 MaxPictureBytes = qint64(1) << 30;

// The largest size of `picture` that fits in `screen` with the same proportions (at least 1 x 1).
QSize FittedSize(QSize picture, QSize screen);

// The picture at `path`, read as the format its name says (".BMP", ".JPG", ".PNG"...), fitted to
// `screen`, in QImage::Format_RGB32; null on any failure, and for a file of any other name.
QImage DecodeFittedPicture(const QString &path, QSize screen);
// The same from an open, seekable device, read as `format`.
QImage DecodeFittedPicture(QIODevice &device, PictureFormat format, QSize screen);
// The picture `name` of the folder `realFolder` (as RealFolderPath gives it), read as the format its
// name says, only when the file, links followed, lies in that folder; `stop` can end the decoding.
QImage DecodePictureInside(const QString &realFolder, const QString &name, QSize screen,
                           const DecodeStop &stop);

} // namespace zanto
