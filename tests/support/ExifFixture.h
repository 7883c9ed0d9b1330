#pragma once
// JPEG fixtures with an EXIF orientation, written by hand as an APP1 segment.
#include <QByteArray>

namespace zanto::test {

// The JPEG with an EXIF block that holds only the Orientation tag, put right after the start marker.
inline QByteArray WithExifOrientation(const QByteArray &jpeg, int orientation) {
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);          // big-endian TIFF header, first directory at 8
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, one value
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray("\0\0", 2);     // value padding
    tiff += QByteArray("\0\0\0\0", 4); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = static_cast<quint16>(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace zanto::test
