#pragma once
// Reads an uncompressed Windows bitmap (1, 4, 8, 24 or 32 bits a pixel) row by row from its file,
// reducing it to a smaller size on the way if asked (each target pixel is the average of a few
// source pixels it covers), so memory and work stay in proportion to the target size whatever the
// file's size. Other kinds of bitmap are not handled here (CanStream is false). A file shorter
// than its header says, or damaged, gives a null image; one whose pixel rows would pass
// MaxPictureBytes is refused before anything else is read. Only regular files are opened.
#include <QIODevice>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

namespace zanto {

class BitmapStreamReader {
public:
    explicit BitmapStreamReader(const QString &path);
    // Reads from an open, seekable device that the caller keeps alive.
    explicit BitmapStreamReader(QIODevice &device);
    bool CanStream() const { return canStream_; }
    // A bitmap whose header promises more than the limit: not to be read by anyone.
    bool IsRefused() const { return refused_; }
    QSize Size() const { return {width_, height_}; }
    // The whole bitmap reduced to `target` (Size() or smaller), Format_RGB32; null on failure.
    QImage ReadReduced(QSize target);

private:
    bool ReadHeader();
    bool ReadPalette(int dibSize, int entryBytes, quint32 colorsUsed);
    QRgb PixelAt(const uchar *row, int x) const;
    // Every row at full size into `out`, with no averaging.
    bool ReadRows(QImage &out, qint64 rowBytes);

    std::unique_ptr<QIODevice> owned_;
    QIODevice *file_ = nullptr;
    bool canStream_ = false;
    bool refused_ = false;
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = false;
    int bitsPerPixel_ = 0;
    qint64 pixelOffset_ = 0;
    QVector<QRgb> palette_;
};

} // namespace zanto
