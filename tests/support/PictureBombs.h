#pragma once
// Picture bombs: files of a few hundred bytes that declare pictures of hundreds of megapixels, or
// metadata of gigabytes, as a fuzzer found them. A decoder that believed them would take gigabytes
// and tens of seconds; every reader of pictures must refuse them from their headers.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <vector>

namespace zanto::test {

struct PictureBomb {
    QString name; // with the extension a picked file would have
    QByteArray bytes;
};

inline quint32 Crc32(const QByteArray &bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk; `declared` stands in the length field in place of the data's real length.
inline QByteArray PngChunk(const char *type, const QByteArray &data, qint64 declared = -1) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(declared < 0 ? data.size() : declared), chunk.data());
    const QByteArray typed = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(typed), crc.data());
    return chunk + typed + crc;
}

// A PNG whose header declares `width` x `height` RGB pixels over a few rows of real pixel data.
inline QByteArray PngDeclaring(quint32 width, quint32 height, const QByteArray &after = {}) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;                                                               // bits per sample
    header[9] = 2;                                                               // RGB
    const QByteArray rows = qCompress(QByteArray(4 * (1 + 3 * 4), '\0')).mid(4); // zlib stream
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", rows) + after +
           (after.isEmpty() ? PngChunk("IEND", {}) : QByteArray());
}

// A small JPEG (progressive, or sequential) whose frame header is changed to declare `side` x
// `side` pixels.
inline QByteArray JpegDeclaring(quint16 side, bool progressive) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    const qsizetype frame = jpeg.indexOf(QByteArray(progressive ? "\xFF\xC2" : "\xFF\xC0", 2));
    if (frame < 0)
        return {};
    qToBigEndian<quint16>(side, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(side, jpeg.data() + frame + 7);
    return jpeg;
}

inline QByteArray ProgressiveJpegDeclaring(quint16 side) {
    return JpegDeclaring(side, true);
}

// A trailing text chunk that declares 0x7FFFFFF0 bytes, of which the file holds 200.
inline QByteArray PngTextChunkBomb() {
    return PngDeclaring(4, 4,
                        PngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(200, 'x'), 0x7FFFFFF0));
}

// An icon file of one entry that wraps the PNG `png`, as icon files may.
inline QByteArray IconWrapping(const QByteArray &png) {
    QByteArray icon(22, '\0');
    icon[2] = 1; // an icon
    icon[4] = 1; // of one entry
    icon[6] = 4; // 4 x 4 pixels
    icon[7] = 4;
    icon[10] = 1;  // planes
    icon[12] = 32; // bits a pixel
    qToLittleEndian<quint32>(quint32(png.size()), icon.data() + 14);
    qToLittleEndian<quint32>(22, icon.data() + 18);
    return icon + png;
}

// The text-chunk bomb inside an icon file, under each name a picked file might have.
inline std::vector<PictureBomb> IconBombs() {
    const QByteArray icon = IconWrapping(PngTextChunkBomb());
    return {{QStringLiteral("wrapped.ico"), icon},
            {QStringLiteral("wrapped.png"), icon},
            {QStringLiteral("wrapped.bmp"), icon}};
}

// A HEIC whose primary picture is a grid of `shown` (as libheif writes a picture whose sides are no
// multiple of 8) with its grid's "ispe" changed to `declared` and its grid description to `grid`:
// the size libheif names is the first, the size it decodes at the second. Empty when the file
// holds no such grid.
inline QByteArray HeicGridDeclaring(QByteArray heic, QSize shown, QSize declared, QSize grid) {
    QByteArray ispe(12, '\0');
    qToBigEndian<quint32>(quint32(shown.width()), ispe.data() + 4);
    qToBigEndian<quint32>(quint32(shown.height()), ispe.data() + 8);
    const qsizetype atIspe = heic.indexOf(QByteArray("ispe") + ispe);
    // Version 0, 16-bit sizes, one row and one column.
    QByteArray description(8, '\0');
    qToBigEndian<quint16>(quint16(shown.width()), description.data() + 4);
    qToBigEndian<quint16>(quint16(shown.height()), description.data() + 6);
    const qsizetype atGrid = heic.indexOf(description);
    if (atIspe < 0 || atGrid < 0)
        return {};
    qToBigEndian<quint32>(quint32(declared.width()), heic.data() + atIspe + 8);
    qToBigEndian<quint32>(quint32(declared.height()), heic.data() + atIspe + 12);
    qToBigEndian<quint16>(quint16(grid.width()), heic.data() + atGrid + 4);
    qToBigEndian<quint16>(quint16(grid.height()), heic.data() + atGrid + 6);
    return heic;
}

// The HEIC grid bombs made from `gridHeic`, a grid of 60 x 60 (EncodedHeic of such a picture): its
// "ispe" declaring 64 x 64 over a grid of 16383 x 16383; one like the conversion fuzzer's file,
// decoding 10497 x 8748 under a plausible "ispe"; and a grid whose sizes agree but pass the budget.
inline std::vector<PictureBomb> HeicGridBombs(const QByteArray &gridHeic) {
    const QSize shown(60, 60);
    return {
        {QStringLiteral("grid-lying-16383.heic"),
         HeicGridDeclaring(gridHeic, shown, {64, 64}, {16383, 16383})},
        {QStringLiteral("grid-lying-10497x8748.heic"),
         HeicGridDeclaring(gridHeic, shown, {4032, 3024}, {10497, 8748})},
        {QStringLiteral("grid-9000.heic"), HeicGridDeclaring(gridHeic, shown, {9000, 9000}, {9000, 9000})},
    };
}

// The bombs of every kind Qt's plugins read (HEIC ones are made where libheif is at hand).
inline std::vector<PictureBomb> PictureBombs() {
    return {
        {QStringLiteral("progressive-20000.jpg"), ProgressiveJpegDeclaring(20000)},
        {QStringLiteral("progressive-32000.jpg"), ProgressiveJpegDeclaring(32000)},
        {QStringLiteral("progressive-40000.jpg"), ProgressiveJpegDeclaring(40000)},
        {QStringLiteral("sequential-32000.jpg"), JpegDeclaring(32000, false)},
        {QStringLiteral("text-chunk.png"), PngTextChunkBomb()},
        {QStringLiteral("wide-60000x17000.png"), PngDeclaring(60000, 17000)},
        {QStringLiteral("wide-65535x32000.png"), PngDeclaring(65535, 32000)},
        // GIFs found by the conversion fuzzer: a screen of 65535 x 640 around a frame of 1166 x 512
        // (1.4 s and 176 MB before the screen was checked), and a screen of 19964 x 1496 with a
        // frame reaching 34374 x 65755 (1.7 s and 130 MB before the frame was checked).
        {QStringLiteral("screen-65535x640.gif"),
         QByteArray("GIF89a\xFF\xFF\x80\x02\x91\x00\x00\xDC\x14\x14\x14\x14\xDC\x00\x00\x00\x00\x00"
                    "\x00\x2C\x00\x00\x00\x00\x8E\x04\x00\x02\x76\x44\x01\x00\x3B",
                    39)},
        {QStringLiteral("frame-beyond-screen.gif"),
         QByteArray("GIF89a\xFC\x4D\xD8\x05\x91\x00\x00\xDC\x1A\x14\x14\x14\xDC\x00\x00\x00\x00\x00"
                    "\x00\x2C\x42\x4D\x7A\x04\x04\x39\x61\xFC\x4D\x14\x14\xDC\x00\x00\x00\x00\x00"
                    "\x00\xFD\xFF\x00\xFD\x3B",
                    49)},
    };
}

} // namespace zanto::test
