// Any bytes as a picked picture, as the decoding child takes it: read as the format its content
// begins as, within the picture budget, fitted and encoded as a bitmap, which must be a whole
// uncompressed 24-bit BMP of the fitted size that reads back the same. A picture that decodes must
// have passed its format's header check; one that does not must say why.
#include "FuzzFile.h"
#include "PictureConversion.h"

#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <cstdint>

using namespace zanto;

namespace {

// Reads four bytes at any alignment with no bounds check, so CheckBitmap must establish the 54
// header bytes first. Two-byte fields are taken by masking the low half.
quint32 Field(const QByteArray &bytes, int offset) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

void CheckBitmap(const QByteArray &bmp, QSize size) {
    fuzz::Require(bmp.size() >= 54 && bmp.startsWith("BM"));
    fuzz::Require(Field(bmp, 2) == quint32(bmp.size()) && Field(bmp, 10) == 54 && Field(bmp, 14) == 40);
    fuzz::Require(qint32(Field(bmp, 18)) == size.width() && qint32(Field(bmp, 22)) == size.height());
    fuzz::Require((Field(bmp, 26) & 0xFFFF) == 1 && (Field(bmp, 28) & 0xFFFF) == 24 && Field(bmp, 30) == 0);
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16. The
    // 64-bit type keeps the product with the height from overflowing.
    const qint64 rowBytes = (qint64(size.width()) * 3 + 3) / 4 * 4;
    fuzz::Require(Field(bmp, 34) == quint32(rowBytes * size.height()));
    fuzz::Require(bmp.size() == 54 + rowBytes * size.height());
    QImage back;
    fuzz::Require(back.loadFromData(bmp, "BMP") && back.size() == size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Static, so the application object outlives this call and is there for every input.
    static QGuiApplication app(*argc, *argv);
    ApplyPictureBudget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DecodeStop stop(PictureTimeLimitMs);
    stop.Start();
    const std::optional<PictureFormat> format = FormatOfContent(bytes.left(FormatSignatureBytes));
    if (!format)
        return 0;
    const DecodedPicture decoded = DecodePictureAs(bytes, *format, LargestBitmapSize, stop);
    const QImage &image = decoded.image;
    if (image.isNull()) {
        fuzz::Require(decoded.failure != DecodeFailure::None);
        return 0;
    }
    const DecodeStop never;
    StoppableBuffer device(bytes, never);
    const std::optional<PictureHeader> header = CheckPictureBudget(device, *format);
    fuzz::Require(header.has_value() && FitsPictureBudget(image.size(), MaxHeifPixels));
    const QSize fitted = FittedSize(image.size());
    fuzz::Require(fitted.width() <= LargestBitmapSize.width() &&
                  fitted.height() <= LargestBitmapSize.height());
    const QImage shown = fitted == image.size()
                             ? image
                             : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    CheckBitmap(EncodeBitmap(shown), fitted);
    return 0;
}
