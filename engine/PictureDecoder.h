#pragma once
// Reads one picture file at the size it will be shown: scaled smoothly to fit a screen, keeping its
// proportions, turned upright as its EXIF orientation says. A bitmap larger than the screen is
// reduced while it is read, row by row, and a JPEG by libjpeg's own reduced decoding, so a huge file
// never needs memory for its full size. Any failure (missing, unreadable, truncated, damaged, not a
// picture, not a regular file, over the limits or the budget, stopped) gives a null image; nothing
// is thrown. Safe to call on any thread.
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

// The picture at `path`, fitted to `screen`, in QImage::Format_RGB32; null on any failure.
QImage DecodeFittedPicture(const QString &path, QSize screen);
// The same from an open, seekable device.
QImage DecodeFittedPicture(QIODevice &device, QSize screen);
// The picture `name` of the folder `realFolder` (as RealFolderPath gives it), only when the file,
// links followed, lies in that folder; `stop` can end the decoding.
QImage DecodePictureInside(const QString &realFolder, const QString &name, QSize screen,
                           const DecodeStop &stop);

} // namespace zanto
