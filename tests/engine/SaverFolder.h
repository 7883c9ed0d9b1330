#pragma once
// A saver laid out by hand in a temporary folder, as the wizard leaves it beside an engine copy:
// "ZANTO.INI", the picture folder "ZANTO/" with "ZANTO.SEQ" (CRLF profile text) and pictures; the
// built engine copied in beside them. Also makes JPEGs (with an EXIF orientation where asked) and
// tells which plain colour fills most of a rendered frame.
#include "TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <gtest/gtest.h>

#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace zanto::test {

struct SequenceText {
    QString name;
    QString effect; // empty: no "Effect" key
    QStringList pictures;
    QString extra = {}; // more lines of the section, CRLF each
};

class SaverFolder {
public:
    QString Path() const { return temp_.Path(); }
    QString PictureFolder() const { return temp_.Path() + QStringLiteral("ZANTO/"); }

    void WriteSettings(const QString &current = QStringLiteral("ZANTO")) {
        WriteBytes(
            Path() + QStringLiteral("ZANTO.INI"),
            QStringLiteral("[INDEX]\r\nPalette=256col\r\nSpeed=0\r\n[Zanto]\r\nCurrent=%1\r\nItems=1\r\n"
                           "01=ZANTO|No Comment\r\n")
                .arg(current)
                .toUtf8());
    }

    void WriteSequences(const QList<SequenceText> &sequences, const QString &speed = QStringLiteral("1"),
                        const QString &indexExtra = {}) {
        QString text =
            QStringLiteral("[INDEX]\r\nItems=%1\r\nSpeed=%2\r\n").arg(sequences.size()).arg(speed) +
            indexExtra;
        for (int i = 0; i < sequences.size(); ++i)
            text += QStringLiteral("%1=%2\r\n").arg(i + 1, 2, 10, QLatin1Char('0')).arg(sequences[i].name);
        for (const SequenceText &sequence : sequences) {
            text += QStringLiteral("[%1]\r\nItems=%2\r\n").arg(sequence.name).arg(sequence.pictures.size());
            if (!sequence.effect.isEmpty())
                text += QStringLiteral("Effect=%1\r\n").arg(sequence.effect);
            for (int i = 0; i < sequence.pictures.size(); ++i)
                text +=
                    QStringLiteral("%1=%2\r\n").arg(i + 1, 2, 10, QLatin1Char('0')).arg(sequence.pictures[i]);
            text += sequence.extra;
        }
        WriteBytes(PictureFolder() + QStringLiteral("ZANTO.SEQ"), text.toUtf8());
    }

    // A plain-coloured bitmap at `path` (made with Qt's own bitmap writer).
    static void WriteBitmapAt(const QString &path, QSize size, QColor color) {
        MakeFolder(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
    }
    void WriteBitmap(const QString &name, QSize size, QColor color) {
        WriteBitmapAt(PictureFolder() + name, size, color);
    }

    // A plain-coloured picture at `path`, of the kind its extension names (Qt's own writers).
    static void WritePictureAt(const QString &path, QSize size, QColor color) {
        MakeFolder(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, nullptr, 95)) << path.toStdString();
    }

    // A saver of red, green and blue pictures (of different shapes) in one sequence: bitmaps, or
    // pictures of the kind `extension` names ("jpg", "png"), the second in capitals.
    void WriteThreeColours(const QString &effect, const QString &speed = QStringLiteral("1"),
                           const QString &extension = QStringLiteral("bmp")) {
        WriteSettings();
        const QString red = QStringLiteral("red.") + extension,
                      green = QStringLiteral("green.") + extension.toUpper(),
                      blue = QStringLiteral("blue.") + extension;
        WritePictureAt(PictureFolder() + red, {400, 300}, Qt::red);
        WritePictureAt(PictureFolder() + green, {300, 400}, Qt::green);
        WritePictureAt(PictureFolder() + blue, {640, 480}, Qt::blue);
        WriteSequences({{QStringLiteral("Colours"), effect, {red, green, blue}}}, speed);
    }

private:
    TempFolder temp_;
};

// A JPEG of `image` as Qt's writer makes it.
inline QByteArray JpegOf(const QImage &image, bool progressive = false) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return jpeg;
}

// `jpeg` with an EXIF segment right after its start marker that names `orientation`, in the byte
// order of Intel ("II") or Motorola ("MM") processors, as cameras write it.
inline QByteArray WithOrientation(const QByteArray &jpeg, int orientation, bool intel) {
    QByteArray tiff(intel ? "II" : "MM");
    auto put16 = [&](quint16 v) {
        char b[2];
        intel ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        tiff.append(b, 2);
    };
    auto put32 = [&](quint32 v) {
        char b[4];
        intel ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        tiff.append(b, 4);
    };
    put16(42);
    put32(8); // the first directory follows the header
    put16(2); // two entries: resolution unit, then orientation
    put16(0x0128), put16(3), put32(1), put16(2), put16(0);
    put16(0x0112), put16(3), put32(1), put16(quint16(orientation)), put16(0);
    put32(0); // no further directory
    const QByteArray segment = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((segment.size() + 2) >> 8)).append(char((segment.size() + 2) & 0xFF)).append(segment);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Copies the built engine ($ZANTO_STAGE_DIR) into the saver's folder, where it looks for its files.
inline QString PlaceEngine(const SaverFolder &saver) {
    const QString staged = qEnvironmentVariable("ZANTO_STAGE_DIR") + QStringLiteral("/ZANTO.SCR");
    QString engine = saver.Path() + QStringLiteral("ZANTO.SCR");
    EXPECT_TRUE(QFile::copy(staged, engine)) << staged.toStdString();
    QFile::setPermissions(engine, QFile::permissions(engine) | QFile::ExeOwner);
    return engine;
}

// "red", "green" or "blue" when that pure colour covers at least a third of the frame; "black"
// when nearly all of it is dark; "mixed" otherwise.
inline QString DominantColour(const QImage &frame) {
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    qint64 red = 0, green = 0, blue = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            red += r > 200 && g < 50 && b < 50;
            green += g > 200 && r < 50 && b < 50;
            blue += b > 200 && r < 50 && g < 50;
            dark += r < 90 && g < 90 && b < 90;
        }
    }
    const qint64 all = qint64(image.width()) * image.height();
    if (red * 3 >= all)
        return QStringLiteral("red");
    if (green * 3 >= all)
        return QStringLiteral("green");
    if (blue * 3 >= all)
        return QStringLiteral("blue");
    if (dark * 100 >= all * 99)
        return QStringLiteral("black");
    return QStringLiteral("mixed");
}

// The brightest channel value anywhere in the frame.
inline int Brightest(const QImage &frame) {
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            most = std::max({most, qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
    }
    return most;
}

} // namespace zanto::test
