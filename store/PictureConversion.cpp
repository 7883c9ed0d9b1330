/*
 * Turns picture files into what is kept or shown: a JPEG kept byte for byte, a newly encoded PNG
 * or JPEG, a bitmap file, or an image scaled to a box. The file is read whole, its format is given
 * by the caller or told from its first bytes or its name, and DecodePictureAs hands the bytes to
 * Qt or libheif, which decode only after a header check. Routines that decode from a path wrap the
 * caller's stop in a timed one started before the read, so one limit covers reading, decoding and
 * encoding. Stored and shown sizes differ when an orientation turns the picture, so sizes are
 * transposed between the two.
 */
#include "PictureConversion.h"

#include "HeifLibrary.h"
#include "PictureBudget.h"
#include "PictureKinds.h"
#include "ReadOnlyFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace zanto {

namespace {

// The two headers take 14 + 40 = 54 bytes, which is also the offset of the first pixel in
// EncodeBitmap.
constexpr int FileHeaderBytes = 14;
constexpr int InfoHeaderBytes = 40;
// 72 / 0.0254 is 2834.6, rounded up.
constexpr qint32 PixelsPerMetre = 2835; // 72 dots per inch

// Picture kinds read through Qt's image plugins, by the plugin's format name.
struct QtKind {
    const char *format;
    QStringList patterns;
};

// The names serve two purposes in ReadablePicturePatterns: they are looked up among Qt's supported
// formats, and a kind whose plugin is not installed offers none of its patterns.
const QtKind QtKinds[] = {
    {"jpeg", PickPatternsOf("jpeg")},     {"png", PickPatternsOf("png")},
    {"webp", {QStringLiteral("*.webp")}}, {"tiff", {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
    {"gif", {QStringLiteral("*.gif")}},   {"bmp", PickPatternsOf("bmp")},
};

// The library alone is not enough: HEIC photos are HEVC-coded, and libheif can be present without
// a decoder for that.
bool HeifCanDecode() {
    const HeifLibrary *heif = Heif();
    return heif != nullptr && heif->have_decoder_for_format(heif_compression_HEVC) != 0;
}

// QImage calls this with a bare pointer when the last copy of the picture goes, so the library is
// fetched again through Heif(). It must still be loaded then, however long the picture outlives
// DecodeHeif.
void ReleaseHeifImage(void *image) {
    Heif()->image_release(static_cast<const heif_image *>(image));
}

// The primary picture of a HEIF file (HEIC photos), its rotation and mirroring applied by libheif.
// libheif decodes it whole, so the size it decodes at is checked against the budget from the file's
// own boxes first, and the picture it gives must have that size.
DecodedPicture DecodeHeif(const HeifLibrary &heif, const QByteArray &bytes, const DecodeStop &stop) {
    // This device serves the header check only. libheif reads the bytes straight from memory
    // below, so a stop cannot end its work at a next read.
    StoppableBuffer buffer(bytes, stop);
    DecodeFailure failure = DecodeFailure::None;
    const std::optional<PictureHeader> header = CheckPictureBudget(buffer, PictureFormat::Heif, &failure);
    if (!header)
        return {{}, failure == DecodeFailure::NotAPicture ? DecodeFailure::Damaged : failure};
    // The context reads `bytes` without copying them, so they must stay unchanged while it lives.
    // The handle is declared after it and is therefore released before it.
    std::unique_ptr<heif_context, decltype(heif.context_free)> context(heif.context_alloc(),
                                                                       heif.context_free);
    if (!context)
        return {{}, DecodeFailure::OverBudget};
    LimitHeifContext(heif, context.get());
    if (heif.context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                   static_cast<size_t>(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return {{}, DecodeFailure::Damaged};
    heif_image_handle *rawHandle = nullptr;
    if (heif.context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {{}, DecodeFailure::Damaged};
    std::unique_ptr<heif_image_handle, decltype(heif.image_handle_release)> handle(rawHandle,
                                                                                   heif.image_handle_release);
    // A second check, on the size libheif itself will decode at, since it may read the file's
    // boxes differently from the header check.
    const QSize declared(heif.image_handle_get_width(handle.get()),
                         heif.image_handle_get_height(handle.get()));
    if (!FitsPictureBudget(declared, MaxHeifPixels))
        return {{}, DecodeFailure::OverBudget};
    // The last chance to give up before the long decoding, which has no stop of its own. Callers
    // holding a timed stop look at it again afterwards and tell a time limit from a stop.
    if (stop.IsStopped())
        return {{}, DecodeFailure::Stopped};
    heif_image *rawImage = nullptr;
    // Interleaved RGB is three bytes a pixel in one plane, the layout of Format_RGB888, so the
    // QImage below can use the plane without converting it.
    const heif_error decoded =
        heif.decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    if (decoded.code != heif_error_Ok)
        return {{},
                decoded.code == heif_error_Memory_allocation_error ? DecodeFailure::OverBudget
                                                                   : DecodeFailure::Damaged};
    std::unique_ptr<heif_image, decltype(heif.image_release)> image(rawImage, heif.image_release);
    int stride = 0;
    const uint8_t *pixels = heif.image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif.image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif.image_get_height(image.get(), heif_channel_interleaved);
    const QSize size(width, height);
    // A row may be padded but not shorter than its pixels: 100 pixels need a stride of at least
    // 300. The size may be the header's one turned, because libheif has applied the rotation: a
    // header of 4032 by 3024 may come out as 3024 by 4032.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 3 ||
        (size != header->size && size.transposed() != header->size))
        return {{}, DecodeFailure::Damaged};
    // The planes belong to libheif: the picture keeps them until it goes.
    return {QImage(pixels, width, height, stride, QImage::Format_RGB888, ReleaseHeifImage, image.release()),
            DecodeFailure::None};
}

// `size` scaled down to fit `box`, keeping its proportions, never up.
QSize FittedInto(const QSize &size, const QSize &box) {
    // A 4000 by 3000 picture in a box of 1000 by 1000 becomes 1000 by 750. A very thin one would
    // lose a side to rounding: 10000 by 1 in 100 by 100 gives 100 by 0, which is raised to 100 by
    // 1.
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The picture's size as it is shown: its stored size, turned when its orientation turns it.
QSize ShownSize(const QImageReader &reader) {
    // Qt's value for a 270-degree turn contains the bit of the 90-degree one, so this test catches
    // both quarter turns, while a half turn or a mirroring leaves the sides as they are.
    const QSize stored = reader.size();
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    return turned ? stored.transposed() : stored;
}

// Read through the Qt image plugin of `format` alone, once the header has shown the picture within
// the budget. A large picture is scaled to fit `box` while it is read (smoothly; JPEG even decodes
// at a fraction of its size), so a photo of many megapixels needs no full-size copy.
DecodedPicture DecodeWithQt(const QByteArray &bytes, PictureFormat format, const QSize &box,
                            const DecodeStop &stop, Qt::AspectRatioMode mode) {
    // The header check leaves the device at its start, where the reader below expects it.
    StoppableBuffer buffer(bytes, stop);
    DecodeFailure failure = DecodeFailure::None;
    // The content began as this format: a header that cannot be read is damage.
    if (!CheckPictureBudget(buffer, format, &failure))
        return {{}, failure == DecodeFailure::NotAPicture ? DecodeFailure::Damaged : failure};
    QImageReader reader(&buffer, QtFormatName(format));
    // With detection on, Qt could choose another plugin by content, and the picture would be
    // decoded as a format other than the one whose header was checked.
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    if (!reader.size().isValid())
        return {{}, DecodeFailure::Damaged};
    // The reader scales before it turns the picture upright: the size is given as stored.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = ShownSize(reader);
    // IgnoreAspectRatio takes the box as it is, even when that enlarges the picture. Any other
    // mode only shrinks it here. Example: stored 4000 by 3000 with a quarter turn is shown as 3000
    // by 4000, fits a 600 by 600 box as 450 by 600, and is given to the reader as 600 by 450.
    const QSize fitted = mode == Qt::IgnoreAspectRatio ? box : FittedInto(shown, box);
    if (fitted != shown)
        reader.setScaledSize(turned ? fitted.transposed() : fitted);
    QImage image = reader.read();
    // Asked before the null test, because a read cut short by the stop also fails and would
    // otherwise be reported as damage.
    if (stop.IsStopped())
        return {{}, stop.IsPastTimeLimit() ? DecodeFailure::TooSlow : DecodeFailure::Stopped};
    if (image.isNull())
        return {{}, DecodeFailure::Damaged};
    return {image, DecodeFailure::None};
}

// Whether a JPEG can be kept byte for byte: within the budget, shown within the largest screen, and
// readable to its end (decoded once at an eighth of its size, which reads every byte of it).
bool KeepsAsItIs(const QByteArray &bytes, const DecodeStop &stop) {
    StoppableBuffer buffer(bytes, stop);
    if (bytes.size() > MaxStoredPictureBytes || !CheckPictureBudget(buffer, PictureFormat::Jpeg))
        return false;
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const QSize shown = ShownSize(reader);
    // FittedSize returns its argument unchanged when it fits, so a difference means the picture
    // would have to be shrunk and cannot keep its bytes.
    if (!stored.isValid() || FittedSize(shown) != shown)
        return false;
    // Given in stored orientation, as the reader scales before it turns. The lower bound keeps a
    // side under 8 pixels from becoming 0: 5 / 8 is 0, so 1 is used.
    reader.setScaledSize(QSize(std::max(1, stored.width() / 8), std::max(1, stored.height() / 8)));
    // The small picture is thrown away; only its success counts. False is no error for
    // StorePictureFile: it goes on to ReadFitted, which finds the reason, a stop included.
    return !reader.read().isNull() && !stop.IsStopped();
}

// Whether the picture is kept losslessly: it has transparency, a palette, or at most 256 colours.
// A JPEG is a photo and is never among them.
bool KeepsLosslessly(const QImage &image, PictureFormat format) {
    if (format == PictureFormat::Jpeg)
        return false;
    // This asks about the pixel format, not the pixels: an image with an alpha channel counts as
    // transparent even when every pixel is opaque.
    if (image.hasAlphaChannel() || image.colorCount() > 0)
        return true;
    constexpr qsizetype MaxColours = 256;
    // One 32-bit layout for all inputs, so that equal colours compare equal as QRgb values.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            colours.insert(line[x]);
            // The 257th colour settles it, so a photo usually leaves after a small part of its
            // pixels instead of filling the set.
            if (colours.size() > MaxColours)
                return false;
        }
    }
    return true;
}

// The image is taken by value, so setting its resolution leaves the caller's picture alone. A
// quality of -1 is Qt's default for the format. Empty bytes mean that writing failed.
QByteArray Encoded(QImage image, const char *format, int quality) {
    // The same resolution whichever program writes it, so the same picture gives the same bytes.
    image.setDotsPerMeterX(PixelsPerMetre);
    image.setDotsPerMeterY(PixelsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// Why a decoding that `timed` ended gave nothing.
DecodeFailure EndedBy(const DecodeStop &timed) {
    // Meaningful only once `timed` is stopped: for a running one it would answer Stopped.
    return timed.IsPastTimeLimit() ? DecodeFailure::TooSlow : DecodeFailure::Stopped;
}

// The picture's bytes read, decoded with its orientation applied and fitted into the largest screen;
// null when any of it fails or `timed` ends it.
DecodedPicture ReadFitted(const QByteArray &bytes, PictureFormat format, const DecodeStop &timed) {
    // The box lets Qt shrink a large picture while reading it. DecodeHeif takes no box and gives
    // the full size, which the scaling further down brings within the limit.
    DecodedPicture decoded = DecodePictureAs(bytes, format, LargestBitmapSize, timed);
    if (timed.IsStopped())
        return {{}, EndedBy(timed)};
    if (decoded.image.isNull())
        return decoded;
    const QSize fitted = FittedSize(decoded.image.size());
    if (fitted != decoded.image.size())
        decoded.image = decoded.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The picture was there before it was scaled, so a null one here means the scaled copy could
    // not be made.
    if (decoded.image.isNull())
        return {{}, DecodeFailure::OverBudget};
    return decoded;
}

// The file's bytes, when it is a regular file of a sensible size.
std::optional<QByteArray> ReadPictureBytes(const QString &path, DecodeFailure &failure) {
    // `failure` is written only when nothing is returned, so callers set it to None first. A file
    // that exists but was not read counts as over budget, a missing or irregular one as no
    // picture, and an empty one is refused too.
    std::optional<QByteArray> bytes = ReadRegularFile(path, PictureFileLimit);
    if (!bytes)
        failure = RegularFileExists(path) ? DecodeFailure::OverBudget : DecodeFailure::NotAPicture;
    else if (bytes->isEmpty())
        failure = DecodeFailure::NotAPicture;
    return bytes && !bytes->isEmpty() ? bytes : std::nullopt;
}

void Report(DecodeFailure *into, DecodeFailure failure) {
    if (into != nullptr)
        *into = failure;
}

// Writes the lowest `bytes` bytes of `value`, least significant first, whatever the machine's byte
// order: 2835 is 0x0B13 and becomes 13 0B 00 00 in four bytes.
void PutLittleEndian(char *at, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

// Judged by the name alone, through the table of stored kinds; a name the table does not know is
// no bitmap.
bool IsBitmapFileName(const QString &name) {
    const StoredPictureKind *kind = StoredKindOfName(name);
    return kind != nullptr && kind->picked == PickedKeeping::AsItIs;
}

bool IsJpegFileName(const QString &name) {
    const StoredPictureKind *kind = StoredKindOfName(name);
    return kind != nullptr && kind->picked == PickedKeeping::AsItIsWhenItFits;
}

// Only the last suffix is replaced, and any folder is dropped: "trip.day1.png" with ".jpg" gives
// "trip.day1.jpg", and "scan" gives "scan.jpg". `extension` must bring its own dot.
QString StoredNameFor(const QString &name, const QString &extension) {
    const QFileInfo info(name);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return base + extension;
}

// The number goes before the last dot: "sun.png" with 2 gives "sun-2.png", and "sun" gives
// "sun-2". The first picture, or any number below 2, keeps its name.
QString NumberedPictureName(const QString &name, int number) {
    if (number <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    return base + QLatin1Char('-') + QString::number(number) + extension;
}

QStringList ReadablePicturePatterns() {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const QtKind &kind : QtKinds) {
        if (formats.contains(QByteArray(kind.format)))
            patterns += kind.patterns;
    }
    if (HeifCanDecode())
        patterns += {QStringLiteral("*.heic"), QStringLiteral("*.heif")};
    return patterns;
}

// For HEIF the box and the mode have no effect, so a caller that needs a certain size must scale
// the result itself, as ReadFitted and ReadPictureInto do.
DecodedPicture DecodePictureAs(const QByteArray &bytes, PictureFormat format, const QSize &box,
                               const DecodeStop &stop, Qt::AspectRatioMode mode) {
    if (format != PictureFormat::Heif)
        return DecodeWithQt(bytes, format, box, stop, mode);
    if (!HeifCanDecode())
        return {{}, DecodeFailure::NotAPicture};
    return DecodeHeif(*Heif(), bytes, stop);
}

// The reason for a failure is dropped: unknown content, damage and a stop all give a null image.
QImage DecodePicture(const QByteArray &bytes, const QSize &box, const DecodeStop &stop,
                     Qt::AspectRatioMode mode) {
    const std::optional<PictureFormat> format = FormatOfContent(bytes.left(FormatSignatureBytes));
    return format ? DecodePictureAs(bytes, *format, box, stop, mode).image : QImage();
}

QSize FittedSize(const QSize &size) {
    return FittedInto(size, LargestBitmapSize);
}

QByteArray EncodeBitmap(const QImage &image) {
    QImage opaque = image;
    if (opaque.hasAlphaChannel()) {
        // Premultiplied colours are the picture laid over black.
        opaque = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Only the label changes, not the pixels; this works because both formats hold 32 bits a
        // pixel. Half-transparent pure red (alpha 128) has become red 128 by premultiplying and
        // stays so as an opaque dark red.
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
    }
    // A 24-bit bitmap stores blue, green, red, so rows in this format can be copied without
    // touching single pixels.
    opaque = opaque.convertToFormat(QImage::Format_BGR888);
    const int width = opaque.width();
    const int height = opaque.height();
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) / 4
    // * 4 gives 16. The sums use 64 bits, so a large picture cannot overflow before the limit is
    // tested.
    const qint64 rowBytes = (qint64(width) * 3 + 3) / 4 * 4;
    const qint64 pixelBytes = rowBytes * height;
    const qint64 fileBytes = FileHeaderBytes + InfoHeaderBytes + pixelBytes;
    if (opaque.isNull() || fileBytes > 0x7FFFFFFF)
        return {};

    // Filling with zeros also sets the header fields not written below, such as the reserved ones
    // and the colour counts.
    QByteArray bmp(static_cast<qsizetype>(fileBytes), '\0');
    char *at = bmp.data();
    at[0] = 'B';
    at[1] = 'M';
    PutLittleEndian(at + 2, static_cast<quint32>(fileBytes), 4);
    PutLittleEndian(at + 10, FileHeaderBytes + InfoHeaderBytes, 4);
    char *info = at + FileHeaderBytes;
    PutLittleEndian(info + 0, InfoHeaderBytes, 4);
    PutLittleEndian(info + 4, static_cast<quint32>(width), 4);
    PutLittleEndian(info + 8, static_cast<quint32>(height), 4); // positive: rows stored bottom-up
    PutLittleEndian(info + 12, 1, 2);                           // planes
    PutLittleEndian(info + 14, 24, 2);                          // bits per pixel
    PutLittleEndian(info + 16, 0, 4);                           // no compression
    PutLittleEndian(info + 20, static_cast<quint32>(pixelBytes), 4);
    PutLittleEndian(info + 24, PixelsPerMetre, 4);
    PutLittleEndian(info + 28, PixelsPerMetre, 4);
    char *pixels = info + InfoHeaderBytes;
    // Row 0, the top one, goes last in the file: with 3 rows, it is copied to row 3 - 1 - 0 = 2.
    for (int y = 0; y < height; ++y) {
        // Row padding stays zero from the allocation.
        std::memcpy(pixels + rowBytes * (height - 1 - y), opaque.constScanLine(y),
                    static_cast<size_t>(width) * 3);
    }
    return bmp;
}

// A JPEG kept as it is may have been picked under another name, since its format is told from
// content: "photo.png" then gets the JPEG extension, while a JPEG name is left alone.
// StorePictureApart calls this before it checks the kind a child sent, so a number outside the
// enum must still end at the last return.
QString StoredNameOf(StoredKind kind, const QString &name) {
    switch (kind) {
    case StoredKind::AsItIs:
        return IsJpegFileName(name) ? name : StoredNameFor(name, WrittenExtension("jpeg"));
    case StoredKind::Jpeg:
        return StoredNameFor(name, WrittenExtension("jpeg"));
    case StoredKind::Png:
        break;
    }
    return StoredNameFor(name, WrittenExtension("png"));
}

bool IsPlausibleStoredPicture(const StoredPicture &stored) {
    if (stored.bytes.isEmpty() || stored.bytes.size() > MaxStoredPictureBytes)
        return false;
    // Not started and without a limit, it only satisfies the buffer; nothing but the header is
    // read here.
    const DecodeStop never;
    StoppableBuffer buffer(stored.bytes, never);
    const PictureFormat format = stored.kind == StoredKind::Png ? PictureFormat::Png : PictureFormat::Jpeg;
    const std::optional<PictureHeader> header = CheckPictureBudget(buffer, format);
    if (!header)
        return false;
    const QSize size = header->size;
    // A JPEG kept as it is still carries its orientation, and the header gives the stored size, so
    // fitting either way round is enough. If the limit were 1920 by 1080, a stored 1000 by 1900
    // would pass only for this kind. Newly encoded pictures are already upright and must fit as
    // they are.
    const bool turnable = stored.kind == StoredKind::AsItIs;
    return FittedSize(size) == size || (turnable && FittedSize(size.transposed()) == size.transposed());
}

std::optional<StoredPicture> StorePictureFile(const QString &path, PictureFormat format,
                                              const DecodeStop &stop, DecodeFailure *failure) {
    // The inner stop adds the time limit to the caller's. On success `failure` is not written, so
    // a caller that reads it regardless must set it to None beforehand, as StoredResult does.
    DecodeStop timed(PictureTimeLimitMs, &stop);
    timed.Start();
    DecodeFailure found = DecodeFailure::None;
    const std::optional<QByteArray> bytes = ReadPictureBytes(path, found);
    if (bytes && timed.IsStopped())
        found = EndedBy(timed);
    if (found != DecodeFailure::None) {
        Report(failure, found);
        return std::nullopt;
    }
    const QString name = QFileInfo(path).fileName();
    // Tried first because it avoids losing quality to a second JPEG encoding. It uses up part of
    // the same time limit.
    if (format == PictureFormat::Jpeg && KeepsAsItIs(*bytes, timed))
        return StoredPicture{StoredKind::AsItIs, StoredNameOf(StoredKind::AsItIs, name), *bytes};
    const DecodedPicture decoded = ReadFitted(*bytes, format, timed);
    if (decoded.image.isNull()) {
        Report(failure, decoded.failure);
        return std::nullopt;
    }
    StoredPicture stored;
    if (KeepsLosslessly(decoded.image, format)) {
        stored = {StoredKind::Png, StoredNameOf(StoredKind::Png, name), Encoded(decoded.image, "png", -1)};
    } else {
        stored = {StoredKind::Jpeg, StoredNameOf(StoredKind::Jpeg, name),
                  Encoded(decoded.image.convertToFormat(QImage::Format_RGB32), "jpeg", StoredJpegQuality)};
    }
    // Encoding does not read from a stoppable device, so a stop or the time limit during it is
    // noticed only here.
    if (timed.IsStopped()) {
        Report(failure, EndedBy(timed));
        return std::nullopt;
    }
    // Empty bytes are an encoding that failed; it is reported in the same way as a result too
    // large to store.
    if (stored.bytes.isEmpty() || stored.bytes.size() > MaxStoredPictureBytes) {
        Report(failure, DecodeFailure::OverBudget);
        return std::nullopt;
    }
    return stored;
}

// The format is told from the file's first bytes, then the file is opened again and read whole by
// the other overload, whose time limit starts only there.
std::optional<StoredPicture> StorePictureFile(const QString &path, const DecodeStop &stop,
                                              DecodeFailure *failure) {
    DecodeFailure found = DecodeFailure::None;
    const std::optional<PictureFormat> format = FormatOfFile(path, found);
    if (!format) {
        Report(failure, found);
        return std::nullopt;
    }
    return StorePictureFile(path, *format, stop, failure);
}

// The same steps as StorePictureFile, but the result is always a bitmap and a failure gives no
// reason. The stop is asked again after encoding, which cannot be interrupted.
std::optional<QByteArray> ConvertToBitmapFile(const QString &path, const DecodeStop &stop) {
    DecodeStop timed(PictureTimeLimitMs, &stop);
    timed.Start();
    DecodeFailure failure = DecodeFailure::None;
    const std::optional<QByteArray> bytes = ReadPictureBytes(path, failure);
    const std::optional<PictureFormat> format =
        bytes ? FormatOfContent(bytes->left(FormatSignatureBytes)) : std::nullopt;
    if (!format || timed.IsStopped())
        return std::nullopt;
    const QImage image = ReadFitted(*bytes, *format, timed).image;
    if (image.isNull())
        return std::nullopt;
    QByteArray bmp = EncodeBitmap(image);
    if (bmp.isEmpty() || timed.IsStopped())
        return std::nullopt;
    return bmp;
}

std::optional<PictureFormat> FormatOfFile(const QString &path, DecodeFailure &failure) {
    ReadOnlyFile file = ReadOnlyFile::Open(path);
    if (!file.IsOpen()) {
        failure = DecodeFailure::Damaged;
        return std::nullopt;
    }
    QByteArray start(FormatSignatureBytes, '\0');
    qint64 got = 0;
    // pread may return fewer bytes than asked, so it is repeated from where it left off, and at
    // once when a signal interrupts it. End of file or another error ends the loop with what there
    // is.
    while (got < start.size()) {
        const ssize_t n = ::pread(file.Handle(), start.data() + got, size_t(start.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    // Only the bytes really read are judged; the zeros that fill the rest for a short file are cut
    // off.
    const std::optional<PictureFormat> format = FormatOfContent(start.left(got));
    if (!format)
        failure = DecodeFailure::NotAPicture;
    return format;
}

namespace {

// A given `format` is trusted over the content; without one, the first bytes decide. An empty box
// is refused as NotAPicture before any decoding.
DecodedPicture ReadPictureInto(const QString &path, std::optional<PictureFormat> format, const QSize &box,
                               const DecodeStop &stop, Qt::AspectRatioMode mode) {
    DecodeStop timed(PictureTimeLimitMs, &stop);
    timed.Start();
    DecodeFailure failure = DecodeFailure::None;
    const std::optional<QByteArray> bytes = ReadPictureBytes(path, failure);
    if (!bytes)
        return {{}, failure};
    if (!format)
        format = FormatOfContent(bytes->left(FormatSignatureBytes));
    if (!format || box.isEmpty())
        return {{}, DecodeFailure::NotAPicture};
    DecodedPicture decoded = DecodePictureAs(*bytes, *format, box, timed, mode);
    if (timed.IsStopped())
        return {{}, EndedBy(timed)};
    if (decoded.image.isNull())
        return decoded;
    // Decoding only shrinks when proportions are kept, and HEIF comes at full size, so this step
    // brings the picture to the box, enlarging a small one: 100 by 50 in a box of 400 by 400
    // becomes 400 by 200.
    decoded.image = decoded.image.scaled(box, mode, Qt::SmoothTransformation);
    return decoded;
}

} // namespace

DecodedPicture ReadPicturePreview(const QString &path, const QSize &box, const DecodeStop &stop) {
    return ReadPictureInto(path, std::nullopt, box, stop, Qt::KeepAspectRatio);
}

// The name decides the format here, not the content. A file whose content does not match its name
// fails the header check of that format and is reported as damaged.
DecodedPicture ReadStoredPicture(const QString &path, const QSize &box, const DecodeStop &stop) {
    const std::optional<PictureFormat> format = FormatOfStoredName(QFileInfo(path).fileName());
    if (!format)
        return {{}, DecodeFailure::NotAPicture};
    return ReadPictureInto(path, format, box, stop, Qt::KeepAspectRatio);
}

} // namespace zanto
