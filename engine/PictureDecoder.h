#pragma once
// Reads one picture file at the size it will be shown: scaled smoothly to fit a screen, keeping its
// proportions. A bitmap larger than the screen is reduced while it is read, row by row, so a huge
// file never needs memory for its full size. Any failure (missing, unreadable, truncated, not a
// picture) gives a null image; nothing is thrown.
#include <QImage>
#include <QSize>
#include <QString>

namespace zanto {

// The largest size of `picture` that fits in `screen` with the same proportions (at least 1 x 1).
QSize FittedSize(QSize picture, QSize screen);

// The picture at `path`, fitted to `screen`, in QImage::Format_RGB32; null on any failure.
QImage DecodeFittedPicture(const QString &path, QSize screen);

} // namespace zanto
