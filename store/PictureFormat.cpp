/*
 * Recognises picture kinds by two routes: the signature in a file's first bytes, and the extension
 * of a stored file's name. Both give the same enum, and QtFormatName maps that to a Qt plugin
 * name. The name route uses this mapping in reverse to match a table row's format.
 */
#include "PictureFormat.h"

#include "PictureKinds.h"

#include <QtEndian>

namespace zanto {

namespace {

// An ISO media file ("ftyp" box first) whose brands name a HEIF still picture.
bool IsHeifFileType(const QByteArray &start) {
    // Size, type, major brand and minor version take four bytes each, so a shorter start cannot
    // hold them.
    if (start.size() < 16 || start.mid(4, 4) != "ftyp")
        return false;
    const qint64 boxSize = qFromBigEndian<quint32>(start.constData());
    static const QByteArray brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    const auto isHeifBrand = [](const QByteArray &brand) {
        for (const QByteArray &known : brands) {
            if (brand == known)
                return true;
        }
        return false;
    };
    if (isHeifBrand(start.mid(8, 4)))
        return true;
    // The compatible brands follow the minor version, up to the end of the box or of what was read.
    const qint64 end = std::min<qint64>(boxSize, start.size());
    // A box size of 24 with 32 bytes read checks the brands at 16 and 20; a brand cut off by the
    // end is not compared.
    for (qint64 at = 16; at + 4 <= end; at += 4) {
        if (isHeifBrand(start.mid(at, 4)))
            return true;
    }
    return false;
}

} // namespace

std::optional<PictureFormat> FormatOfContent(const QByteArray &start) {
    if (start.startsWith("BM"))
        return PictureFormat::Bitmap;
    if (start.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (start.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        return PictureFormat::Png;
    if (start.startsWith("GIF87a") || start.startsWith("GIF89a"))
        return PictureFormat::Gif;
    // RIFF also holds sound and video, so the form type after the four size bytes decides.
    if (start.startsWith("RIFF") && start.mid(8, 4) == "WEBP")
        return PictureFormat::Webp;
    // The explicit length keeps the zero byte; without it "MM\0*" would match anything starting
    // with "MM".
    if (start.startsWith(QByteArray("II*\0", 4)) || start.startsWith(QByteArray("MM\0*", 4)))
        return PictureFormat::Tiff;
    if (IsHeifFileType(start))
        return PictureFormat::Heif;
    return std::nullopt;
}

std::optional<PictureFormat> FormatOfStoredName(const QString &name) {
    const StoredPictureKind *kind = StoredKindOfName(name);
    if (kind == nullptr)
        return std::nullopt;
    // ".JPE" has the row format "jpeg", so it gives Jpeg.
    for (const PictureFormat format : {PictureFormat::Bitmap, PictureFormat::Jpeg, PictureFormat::Png}) {
        if (QtFormatName(format) == kind->format)
            return format;
    }
    return std::nullopt;
}

QByteArray QtFormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bitmap:
        return "bmp";
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Webp:
        return "webp";
    case PictureFormat::Tiff:
        return "tiff";
    case PictureFormat::Heif:
        break;
    }
    return {};
}

} // namespace zanto
