/*
 * Decodes one kind of bitmap straight from its bytes: it checks the headers, then the size limits,
 * then copies the rows into a 32-bit image. A failed check returns a null image before any pixel
 * is read.
 */
#include "PlainBitmap.h"

#include "PictureBudget.h"

#include <cstdint>
#include <cstdlib>

namespace zanto {

namespace {
constexpr qint64 FileHeaderBytes = 14;
constexpr qint64 InfoHeaderBytes = 40;
constexpr quint32 NoCompression = 0;

quint32 U32(const QByteArray &bytes, qint64 at) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
    // The bytes are stored lowest first; widening each before the shift keeps the top byte out of
    // a sign bit.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 U16(const QByteArray &bytes, qint64 at) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}
} // namespace

QImage DecodePlainBitmap(const QByteArray &bytes) {
    const qint64 size = bytes.size();
    // This length covers every header field read below, so U32 and U16 need no bounds checks.
    if (size < FileHeaderBytes + InfoHeaderBytes || !bytes.startsWith("BM"))
        return {};
    const qint64 pixelsAt = U32(bytes, 10);
    const qint64 infoBytes = U32(bytes, 14);
    const qint64 width = qint32(U32(bytes, 18));
    const qint64 storedHeight = qint32(U32(bytes, 22));
    if (infoBytes < InfoHeaderBytes || U16(bytes, 26) != 1 || U16(bytes, 28) != 24 ||
        U32(bytes, 30) != NoCompression)
        return {};
    // A negative height stores the rows top first.
    const bool topFirst = storedHeight < 0;
    // Taken in 64 bits, where even the lowest 32-bit value has a positive counterpart.
    const qint64 height = std::llabs(storedHeight);
    if (width <= 0 || height <= 0 || width * height > MaxPicturePixels)
        return {};
    // Rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    const qint64 rowBytes = (width * 3 + 3) & ~qint64(3);
    if (pixelsAt < FileHeaderBytes + infoBytes || pixelsAt > size || rowBytes * height > size - pixelsAt)
        return {};

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto *pixels = reinterpret_cast<const unsigned char *>(bytes.constData()) + pixelsAt;
    for (qint64 y = 0; y < height; ++y) {
        // Rows stored bottom first are read backwards: with height 10, output row 0 comes from
        // stored row 9.
        const unsigned char *in = pixels + rowBytes * (topFirst ? y : height - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

} // namespace zanto
