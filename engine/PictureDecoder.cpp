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
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    const QSize target = FittedSize(full, screen);
    if (target.isEmpty())
        return {};

    // Reducing while reading keeps memory at the shown size; other bitmap kinds go through Qt.
    if (target.width() < full.width() || target.height() < full.height()) {
        BitmapStreamReader stream(path);
        if (stream.CanStream()) {
            QImage reduced = stream.ReadReduced(target);
            return reduced.isNull() ? QImage() : reduced;
        }
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace zanto
