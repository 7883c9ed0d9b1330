#pragma once
// Pictures of the common kinds (JPEG, PNG, WebP, TIFF, GIF, HEIC...) made into the compressed files a
// saver shows: a JPEG that fits the largest screen a saver is shown on is kept as it is; any other
// picture is decoded with its stored orientation applied, made to fit that screen, and written as a
// JPEG of high quality, or losslessly as a PNG when it has transparency or few colours. A picture is
// read only as one format (PictureFormat.h), by that format's own reader, and every decoding keeps
// to the picture budget (PictureBudget.h): a picture over it is not readable. These routines decode
// in the calling process; the wizard runs them in its decoding children (PictureChild.h). Safe to
// call from worker threads. The older way, into uncompressed 24-bit bitmaps, stays for comparisons.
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

// The quality photos are written at as JPEG files: no visible loss (over 40 dB PSNR on photos).
inline constexpr int StoredJpegQuality = 95;

// Whether a picked file is a bitmap, taken as it is (its extension is ".bmp" in any letter case).
bool IsBitmapFileName(const QString &name);
// Whether a file name has a JPEG extension (".jpg", ".jpeg" or ".jpe", any letter case).
bool IsJpegFileName(const QString &name);
// The name a converted picture gets first: its name with `extension` (".JPG") in place of its own.
QString StoredNameFor(const QString &name, const QString &extension);
// The numbered variant of a picture name: "beach.JPG", 2 gives "beach-2.JPG" (1 gives it unchanged).
QString NumberedPictureName(const QString &name, int number);

// The format that the file at `path` begins as; nothing when it begins as none of them (`failure`
// NotAPicture) or is no regular file that can be opened (Damaged).
std::optional<PictureFormat> FormatOfFile(const QString &path, DecodeFailure &failure);

// Name patterns ("*.jpg", "*.heic"...) of every picture kind this program can read, bitmaps included.
QStringList ReadablePicturePatterns();

// A picture decoded, or why it was not (its image then null).
struct DecodedPicture {
    QImage image;
    DecodeFailure failure = DecodeFailure::None;
};

// The picture in `bytes`, read as `format` alone, with its stored orientation applied, scaled down
// to fit `box` where its decoder can do so while reading (otherwise at its stored size); a null
// image when it cannot be read as that format, is over the budget or `stop` ends it. With
// Qt::IgnoreAspectRatio it is read at `box` itself, its proportions given up.
DecodedPicture DecodePictureAs(const QByteArray &bytes, PictureFormat format,
                               const QSize &box = LargestBitmapSize, const DecodeStop &stop = DecodeStop(),
                               Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
// The same as the format that the bytes begin as.
QImage DecodePicture(const QByteArray &bytes, const QSize &box = LargestBitmapSize,
                     const DecodeStop &stop = DecodeStop(), Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
// The size a picture of `size` is shown at: scaled down to fit LargestBitmapSize, never up.
QSize FittedSize(const QSize &size);
// The bytes of an uncompressed, bottom-up, 24-bit BMP file of the image (transparency over black).
QByteArray EncodeBitmap(const QImage &image);
// How a picked picture is kept in the picture folder.
enum class StoredKind {
    AsItIs, // a JPEG that fits the largest screen, whatever its orientation: its own bytes and name
    Jpeg,   // a photo fitted, turned upright and written as a JPEG: "<name>.JPG"
    Png,    // a picture with transparency or at most 256 colours, fitted, written as a PNG: "<name>.PNG"
};

struct StoredPicture {
    StoredKind kind = StoredKind::AsItIs;
    QString name; // the name it is stored under unless that is taken
    QByteArray bytes;
};

// Larger stored pictures are not kept: a JPEG that fits the screen but is larger is written again.
inline constexpr qint64 MaxStoredPictureBytes = qint64(48) << 20;

// Reads the picture file as `format` and makes the file it is kept as. The same unchanged file
// always gives the same bytes. Nothing when it cannot be read as that format (or is not a regular
// file of a sensible size), when its decoding runs past the time limit, or when `stop` ends it
// (within a read of the file's bytes); `failure`, when given, says why.
std::optional<StoredPicture> StorePictureFile(const QString &path, PictureFormat format,
                                              const DecodeStop &stop = DecodeStop(),
                                              DecodeFailure *failure = nullptr);
// The same as the format that the file begins as.
std::optional<StoredPicture> StorePictureFile(const QString &path, const DecodeStop &stop = DecodeStop(),
                                              DecodeFailure *failure = nullptr);
// Whether what a stored picture holds fits what its kind promises: a JPEG or PNG header within the
// budget, its picture within the largest screen (either way round for a JPEG kept as it is), and
// no more bytes than a stored picture may have. For results that come from elsewhere.
bool IsPlausibleStoredPicture(const StoredPicture &stored);
// The name a picture picked as `name` is kept under, for its kind.
QString StoredNameOf(StoredKind kind, const QString &name);
// The older way: reads the picture file, decodes it, fits it and encodes it as a BMP; nothing in the
// same cases as StorePictureFile.
std::optional<QByteArray> ConvertToBitmapFile(const QString &path, const DecodeStop &stop = DecodeStop());
// The picture file, read as the format it begins as, scaled into `box`, keeping its proportions,
// for showing it before it is picked; null when it cannot be read, is over the budget, takes too
// long or `stop` ends it.
DecodedPicture ReadPicturePreview(const QString &path, const QSize &box, const DecodeStop &stop);
// A stored picture, read as the format its name says, scaled into `box`, keeping its proportions.
DecodedPicture ReadStoredPicture(const QString &path, const QSize &box,
                                 const DecodeStop &stop = DecodeStop());

} // namespace zanto
