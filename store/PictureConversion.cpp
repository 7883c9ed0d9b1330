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
#include <cstring>
#include <memory>

namespace zanto {

namespace {

constexpr int FileHeaderBytes = 14;
constexpr int InfoHeaderBytes = 40;
constexpr qint32 PixelsPerMetre = 2835; // 72 dots per inch

// Picture kinds read through Qt's image plugins, by the plugin's format name.
struct QtKind {
    const char *format;
    QStringList patterns;
};

const QtKind QtKinds[] = {
    {"jpeg", PickPatternsOf("jpeg")},     {"png", PickPatternsOf("png")},
    {"webp", {QStringLiteral("*.webp")}}, {"tiff", {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
    {"gif", {QStringLiteral("*.gif")}},   {"bmp", PickPatternsOf("bmp")},
};

bool HeifCanDecode() {
    const HeifLibrary *heif = Heif();
    return heif != nullptr && heif->have_decoder_for_format(heif_compression_HEVC) != 0;
}

bool LooksLikeHeif(const QByteArray &bytes) {
    const HeifLibrary *heif = Heif();
    if (bytes.size() < 12 || heif == nullptr)
        return false;
    const heif_filetype_result kind = heif->check_filetype(
        reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<int>(bytes.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

// The primary picture of a HEIF file (HEIC photos), its rotation and mirroring applied by libheif.
// libheif decodes it whole, so its declared size is checked against the budget first.
QImage DecodeHeif(const HeifLibrary &heif, const QByteArray &bytes, const DecodeStop &stop) {
    std::unique_ptr<heif_context, decltype(heif.context_free)> context(heif.context_alloc(),
                                                                       heif.context_free);
    if (!context)
        return {};
    LimitHeifContext(heif, context.get());
    if (heif.context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                   static_cast<size_t>(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif.context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(heif.image_handle_release)> handle(rawHandle,
                                                                                   heif.image_handle_release);
    const QSize declared(heif.image_handle_get_width(handle.get()),
                         heif.image_handle_get_height(handle.get()));
    if (!FitsPictureBudget(declared, MaxHeifPixels) || stop.IsStopped())
        return {};
    heif_image *rawImage = nullptr;
    if (heif.decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(heif.image_release)> image(rawImage, heif.image_release);
    int stride = 0;
    const uint8_t *pixels = heif.image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif.image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif.image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0 || stride < width * 3)
        return {};
    // The planes belong to libheif: the picture is copied out before they go.
    return QImage(pixels, width, height, stride, QImage::Format_RGB888).copy();
}

// `size` scaled down to fit `box`, keeping its proportions, never up.
QSize FittedInto(const QSize &size, const QSize &box) {
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The picture's size as it is shown: its stored size, turned when its orientation turns it.
QSize ShownSize(const QImageReader &reader) {
    const QSize stored = reader.size();
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    return turned ? stored.transposed() : stored;
}

// Read through Qt's image plugins, once the header has shown the picture within the budget. A large
// picture is scaled to fit `box` while it is read (smoothly; JPEG even decodes at a fraction of its
// size), so a photo of many megapixels needs no full-size copy.
QImage DecodeWithQt(const QByteArray &bytes, const QSize &box, const DecodeStop &stop,
                    Qt::AspectRatioMode mode) {
    StoppableBuffer buffer(bytes, stop);
    if (!CheckPictureBudget(buffer))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.size().isValid())
        return {};
    // The reader scales before it turns the picture upright: the size is given as stored.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = ShownSize(reader);
    const QSize fitted = mode == Qt::IgnoreAspectRatio ? box : FittedInto(shown, box);
    if (fitted != shown)
        reader.setScaledSize(turned ? fitted.transposed() : fitted);
    QImage image = reader.read();
    return stop.IsStopped() ? QImage() : image;
}

bool StartsLikeJpeg(const QByteArray &bytes) {
    return bytes.startsWith("\xFF\xD8\xFF");
}

// Whether a JPEG can be kept byte for byte: within the budget, shown within the largest screen, and
// readable to its end (decoded once at an eighth of its size, which reads every byte of it).
bool KeepsAsItIs(const QByteArray &bytes, const DecodeStop &stop) {
    StoppableBuffer buffer(bytes, stop);
    if (!StartsLikeJpeg(bytes) || !CheckPictureBudget(buffer))
        return false;
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const QSize shown = ShownSize(reader);
    if (!stored.isValid() || FittedSize(shown) != shown)
        return false;
    reader.setScaledSize(QSize(std::max(1, stored.width() / 8), std::max(1, stored.height() / 8)));
    return !reader.read().isNull() && !stop.IsStopped();
}

// Whether the picture is kept losslessly: it has transparency, a palette, or at most 256 colours.
// A JPEG is a photo and is never among them.
bool KeepsLosslessly(const QImage &image, const QByteArray &bytes) {
    if (StartsLikeJpeg(bytes))
        return false;
    if (image.hasAlphaChannel() || image.colorCount() > 0)
        return true;
    constexpr qsizetype MaxColours = 256;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            colours.insert(line[x]);
            if (colours.size() > MaxColours)
                return false;
        }
    }
    return true;
}

QByteArray Encoded(const QImage &image, const char *format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// The picture's bytes read, decoded with its orientation applied and fitted into the largest screen;
// null when any of it fails or `timed` ends it.
QImage ReadFitted(const QByteArray &bytes, const DecodeStop &timed) {
    QImage image = DecodePicture(bytes, LargestBitmapSize, timed);
    if (image.isNull() || timed.IsStopped())
        return {};
    const QSize fitted = FittedSize(image.size());
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void PutLittleEndian(char *at, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

bool IsBitmapFileName(const QString &name) {
    const StoredPictureKind *kind = StoredKindOfName(name);
    return kind != nullptr && kind->picked == PickedKeeping::AsItIs;
}

bool IsJpegFileName(const QString &name) {
    const StoredPictureKind *kind = StoredKindOfName(name);
    return kind != nullptr && kind->picked == PickedKeeping::AsItIsWhenItFits;
}

QString StoredNameFor(const QString &name, const QString &extension) {
    const QFileInfo info(name);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return base + extension;
}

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

QImage DecodePicture(const QByteArray &bytes, const QSize &box, const DecodeStop &stop,
                     Qt::AspectRatioMode mode) {
    if (LooksLikeHeif(bytes) && HeifCanDecode()) {
        QImage image = DecodeHeif(*Heif(), bytes, stop);
        if (!image.isNull())
            return image;
    }
    return DecodeWithQt(bytes, box, stop, mode);
}

QSize FittedSize(const QSize &size) {
    return FittedInto(size, LargestBitmapSize);
}

QByteArray EncodeBitmap(const QImage &image) {
    QImage opaque = image;
    if (opaque.hasAlphaChannel()) {
        // Premultiplied colours are the picture laid over black.
        opaque = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
    }
    opaque = opaque.convertToFormat(QImage::Format_BGR888);
    const int width = opaque.width();
    const int height = opaque.height();
    const qint64 rowBytes = (qint64(width) * 3 + 3) / 4 * 4;
    const qint64 pixelBytes = rowBytes * height;
    const qint64 fileBytes = FileHeaderBytes + InfoHeaderBytes + pixelBytes;
    if (opaque.isNull() || fileBytes > 0x7FFFFFFF)
        return {};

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
    for (int y = 0; y < height; ++y) {
        // Row padding stays zero from the allocation.
        std::memcpy(pixels + rowBytes * (height - 1 - y), opaque.constScanLine(y),
                    static_cast<size_t>(width) * 3);
    }
    return bmp;
}

std::optional<StoredPicture> StorePictureFile(const QString &path, const DecodeStop &stop) {
    DecodeStop timed(PictureTimeLimitMs, &stop);
    timed.Start();
    const std::optional<QByteArray> bytes = ReadRegularFile(path, PictureFileLimit);
    if (!bytes || timed.IsStopped())
        return std::nullopt;
    const QString name = QFileInfo(path).fileName();
    if (IsJpegFileName(name) && KeepsAsItIs(*bytes, timed))
        return StoredPicture{StoredKind::AsItIs, name, *bytes};
    const QImage image = ReadFitted(*bytes, timed);
    if (image.isNull())
        return std::nullopt;
    StoredPicture stored;
    if (KeepsLosslessly(image, *bytes)) {
        stored = {StoredKind::Png, StoredNameFor(name, WrittenExtension("png")), Encoded(image, "png", -1)};
    } else {
        stored = {StoredKind::Jpeg, StoredNameFor(name, WrittenExtension("jpeg")),
                  Encoded(image.convertToFormat(QImage::Format_RGB32), "jpeg", StoredJpegQuality)};
    }
    if (stored.bytes.isEmpty() || timed.IsStopped())
        return std::nullopt;
    return stored;
}

std::optional<QByteArray> ConvertToBitmapFile(const QString &path, const DecodeStop &stop) {
    DecodeStop timed(PictureTimeLimitMs, &stop);
    timed.Start();
    const std::optional<QByteArray> bytes = ReadRegularFile(path, PictureFileLimit);
    if (!bytes || timed.IsStopped())
        return std::nullopt;
    const QImage image = ReadFitted(*bytes, timed);
    if (image.isNull())
        return std::nullopt;
    QByteArray bmp = EncodeBitmap(image);
    if (bmp.isEmpty() || timed.IsStopped())
        return std::nullopt;
    return bmp;
}

namespace {

QImage ReadPictureInto(const QString &path, const QSize &box, const DecodeStop &stop,
                       Qt::AspectRatioMode mode) {
    DecodeStop timed(PictureTimeLimitMs, &stop);
    timed.Start();
    const std::optional<QByteArray> bytes = ReadRegularFile(path, PictureFileLimit);
    if (!bytes || box.isEmpty() || timed.IsStopped())
        return {};
    const QImage image = DecodePicture(*bytes, box, timed, mode);
    if (image.isNull() || timed.IsStopped())
        return {};
    return image.scaled(box, mode, Qt::SmoothTransformation);
}

} // namespace

QImage ReadPicturePreview(const QString &path, const QSize &box, const DecodeStop &stop) {
    return ReadPictureInto(path, box, stop, Qt::KeepAspectRatio);
}

QImage ReadPictureStretched(const QString &path, const QSize &box, const DecodeStop &stop) {
    return ReadPictureInto(path, box, stop, Qt::IgnoreAspectRatio);
}

} // namespace zanto
