#pragma once
// Something a camera could have taken, for the picture benchmarks: a sky gradient, soft blobs of
// colour and sensor noise of up to `noise` levels either way, so a JPEG of it holds detail
// everywhere as a real photo does.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace zanto::bench {

inline QImage CameraPhoto(quint32 seed, int noise) {
    QRandomGenerator random(seed);
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor::fromHsv(200 + random.bounded(30), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(30 + random.bounded(30), 90, 200));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        QRadialGradient blob(random.bounded(4000), random.bounded(3000), 100 + random.bounded(600));
        blob.setColorAt(
            0, QColor::fromHsv(random.bounded(360), 80 + random.bounded(150), 60 + random.bounded(190)));
        blob.setColorAt(1, Qt::transparent);
        painter.setBrush(blob);
        painter.drawEllipse(blob.center(), blob.radius(), blob.radius());
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = static_cast<int>(random.bounded(2 * noise + 1)) - noise;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

// `count` camera photos in `folder` (DSC0000.jpg on, JPEG at quality 90): the first `distinct` made
// with `noise`, the rest copies of them under other names. Ends the program when one cannot be written.
inline QStringList CameraPhotoFiles(const QString &folder, int count, int distinct, int noise) {
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/DSC%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (i < distinct) {
            if (!CameraPhoto(static_cast<quint32>(1000 + i), noise).save(path, "JPEG", 90))
                std::abort();
        } else if (!QFile::copy(files[i % distinct], path)) {
            std::abort();
        }
        files.append(path);
    }
    return files;
}

} // namespace zanto::bench
