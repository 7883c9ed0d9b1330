#pragma once
// Pictures of the common kinds (JPEG, PNG, WebP, TIFF, GIF, HEIC...) turned into the bitmaps a saver
// shows: decoded with their stored orientation applied, made to fit the largest screen a saver is
// shown on, and written as uncompressed 24-bit BMP files. Every decoding keeps to the picture budget
// (PictureBudget.h): a picture over it is not readable. Safe to call from worker threads.
#include "PictureBudget.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace zanto {

// Larger pictures are scaled down to fit into this size, keeping their proportions.
inline constexpr QSize LargestBitmapSize(3840, 2160);
// Larger picture files are not read.
inline constexpr qint64 PictureFileLimit = qint64(256) << 20;

// Whether a picked file is a bitmap, taken as it is (its extension is ".bmp" in any letter case).
bool IsBitmapFileName(const QString &name);
// The bitmap name a converted picture gets first: its name with ".BMP" in place of its extension.
QString BitmapNameFor(const QString &name);
// The numbered variant of a bitmap name: "beach.BMP", 2 gives "beach-2.BMP" (1 gives it unchanged).
QString NumberedBitmapName(const QString &bitmapName, int number);

// Name patterns ("*.jpg", "*.heic"...) of every picture kind this program can read, bitmaps included.
QStringList ReadablePicturePatterns();

// The picture in `bytes`, with its stored orientation applied, scaled down to fit `box` where its
// decoder can do so while reading (otherwise at its stored size); a null image when it cannot be
// read, is over the budget or `stop` ends it.
QImage DecodePicture(const QByteArray &bytes, const QSize &box = LargestBitmapSize,
                     const DecodeStop &stop = DecodeStop());
// The size a picture of `size` is shown at: scaled down to fit LargestBitmapSize, never up.
QSize FittedSize(const QSize &size);
// The bytes of an uncompressed, bottom-up, 24-bit BMP file of the image (transparency over black).
QByteArray EncodeBitmap(const QImage &image);
// Reads the picture file, decodes it, fits it and encodes it as a BMP; nothing when it is not a
// picture this program can read (or not a regular file of a sensible size), when its decoding runs
// past the time limit, or when `stop` ends it (within a read of the file's bytes).
std::optional<QByteArray> ConvertPictureFile(const QString &path, const DecodeStop &stop = DecodeStop());
// The picture file scaled into `box`, keeping its proportions, for showing it before it is picked;
// null when it cannot be read, is over the budget, takes too long or `stop` ends it.
QImage ReadPicturePreview(const QString &path, const QSize &box, const DecodeStop &stop);

} // namespace zanto
