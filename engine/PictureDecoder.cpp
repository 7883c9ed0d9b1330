#include "PictureDecoder.h"

#include "BitmapStreamReader.h"
#include "JpegReader.h"
#include "ReadOnlyFile.h"

#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace zanto {

namespace {

// A regular file as a seekable device whose reads fail once the decoding is stopped, so every
// decoder, ours or Qt's, ends at its next read.
class PictureFile : public QIODevice {
public:
    PictureFile(ReadOnlyFile file, const DecodeStop &stop) : file_(std::move(file)), stop_(stop) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return file_.Size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        if (stop_.IsStopped())
            return -1;
        // No more than the size checked when it was opened, even when the file grows meanwhile.
        maxSize = std::min(maxSize, file_.Size() - pos());
        if (maxSize <= 0)
            return 0;
        for (;;) {
            const ssize_t n = ::pread(file_.Handle(), data, size_t(maxSize), off_t(pos()));
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    ReadOnlyFile file_;
    const DecodeStop &stop_;
};

} // namespace

QSize FittedSize(QSize picture, QSize screen) {
    if (picture.isEmpty() || screen.isEmpty())
        return {};
    const QSize fitted = picture.scaled(screen, Qt::KeepAspectRatio);
    return {std::max(1, fitted.width()), std::max(1, fitted.height())};
}

namespace {

// A bitmap read row by row: reduced on the way when larger than the screen, and refused when the
// file is shorter than its header says or its rows would pass the limit. Kinds of bitmap that
// cannot be streamed (compressed ones) go to Qt's bitmap reader.
std::optional<QImage> ReadStreamedBitmap(QIODevice &device, QSize screen) {
    BitmapStreamReader stream(device);
    if (stream.IsRefused())
        return QImage();
    if (!stream.CanStream())
        return std::nullopt;
    const QSize full = stream.Size();
    const QSize target = FittedSize(full, screen);
    QImage image = stream.ReadReduced(target.boundedTo(full));
    if (image.isNull() || image.size() == target)
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The picture read as `format` alone, by that format's own reader: our bitmap and JPEG readers, Qt's
// readers of that one format for the rest, each once its header shows the picture within the budget.
QImage DecodeFitted(QIODevice &device, PictureFormat format, QSize screen, const DecodeStop &stop) {
    if (format == PictureFormat::Bitmap) {
        if (std::optional<QImage> bitmap = ReadStreamedBitmap(device, screen))
            return *bitmap;
    }
    if (device.size() > MaxPictureBytes)
        return {};
    const std::optional<PictureHeader> header = CheckPictureBudget(device, format);
    if (!header)
        return {};
    if (format == PictureFormat::Jpeg) {
        if (std::optional<QImage> photo = ReadFittedJpeg(device, screen, stop))
            return *photo;
    }
    QImageReader reader(&device, QtFormatName(format));
    reader.setAutoDetectImageFormat(false);
    // Turned upright as the file says; the reader scales before it turns.
    reader.setAutoTransform(true);
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize target = FittedSize(turned ? header->size.transposed() : header->size, screen);
    if (target.isEmpty())
        return {};
    reader.setScaledSize(turned ? target.transposed() : target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // Transparent parts are shown over black.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    QPainter(&opaque).drawImage(0, 0, image);
    return opaque;
}

} // namespace

QImage DecodeFittedPicture(QIODevice &device, PictureFormat format, QSize screen) {
    const DecodeStop never;
    return DecodeFitted(device, format, screen, never);
}

QImage DecodeFittedPicture(const QString &path, QSize screen) {
    const std::optional<PictureFormat> format = FormatOfStoredName(QFileInfo(path).fileName());
    ReadOnlyFile opened = format ? ReadOnlyFile::Open(path) : ReadOnlyFile();
    if (!opened.IsOpen())
        return {};
    const DecodeStop never;
    PictureFile file(std::move(opened), never);
    return DecodeFitted(file, *format, screen, never);
}

QImage DecodePictureInside(const QString &realFolder, const QString &name, QSize screen,
                           const DecodeStop &stop) {
    const std::optional<PictureFormat> format = FormatOfStoredName(name);
    ReadOnlyFile opened = format ? ReadOnlyFile::OpenInside(realFolder, name) : ReadOnlyFile();
    if (!opened.IsOpen() || stop.IsStopped())
        return {};
    PictureFile file(std::move(opened), stop);
    return DecodeFitted(file, *format, screen, stop);
}

} // namespace zanto
