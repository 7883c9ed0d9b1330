#include "PictureDecoder.h"

#include "BitmapStreamReader.h"

#include <QImageReader>

#include <algorithm>

namespace zanto {

QSize FittedSize(QSize picture, QSize screen) {
    if (picture.isEmpty() || screen.isEmpty())
        return {};
    const QSize fitted = picture.scaled(screen, Qt::KeepAspectRatio);
    return {std::max(1, fitted.width()), std::max(1, fitted.height())};
}

QImage DecodeFittedPicture(const QString &path, QSize screen) {
    // Uncompressed bitmaps are read row by row: reduced on the way when larger than the screen, and
    // refused when the file is shorter than its header says.
    BitmapStreamReader stream(path);
    if (stream.CanStream()) {
        const QSize full = stream.Size();
        const QSize target = FittedSize(full, screen);
        QImage image = stream.ReadReduced(target.boundedTo(full));
        if (image.isNull() || image.size() == target)
            return image;
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // Other kinds go through Qt, asked for the shown size.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize target = FittedSize(reader.size(), screen);
    if (target.isEmpty())
        return {};
    reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace zanto
