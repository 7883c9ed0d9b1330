// Pictures of the common kinds picked for a sequence: kept compressed as they are copied (a JPEG that
// fits as it is, photos as JPEG, pictures with transparency or few colours as PNG), turned the way
// their EXIF orientation says, fitted into the largest screen size, and named so that no other
// picture of the folder is replaced.
#include "PictureConversion.h"
#include "PictureChild.h"
#include "PictureFiles.h"

#include "ExifFixture.h"
#include "FileSystem.h"
#include "HeicFixture.h"
#include "HeifHeader.h"
#include "PictureBombs.h"
#include "StoreFixture.h"
#include "TestDoubles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <cstring>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace zanto::test {
namespace {

// Red and Blue differ by 200 in both the red and the blue channel, far more than the 60 that Near
// lets pass, so the loss of a JPEG cannot turn one into the other.
const QColor Red(220, 20, 20);
const QColor Blue(20, 20, 220);

// A picture with a red block in its top-left corner on blue, so turns and mirrors can be told apart.
QImage CornerPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Blue);
    QPainter painter(&image);
    // The block spans a third of each side in whole pixels: 48 x 30 gives 16 x 10. It covers one
    // corner alone, so each of the eight EXIF orientations gives its own pair of red corner and
    // shown size.
    painter.fillRect(0, 0, width / 3, height / 3, Red);
    return image;
}

// Writes through a QBuffer into the returned bytes. A failed write is recorded as a test failure
// but does not end the test, so the caller may then go on with empty or partial bytes. Some tests
// encode the same picture twice and expect equal bytes.
QByteArray Encoded(const QImage &image, const char *format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// A two-colour GIF of the picture (red and blue), for Qt reads GIF but does not write it. Its LZW
// stream starts afresh every two pixels, so the codes stay three bits wide and nothing is compressed.
QByteArray EncodedGif(const QImage &picture) {
    // GIF stores its 16-bit numbers low byte first, whatever the byte order of the machine: a
    // width of 300 becomes 0x2C, 0x01.
    const auto put16 = [](QByteArray &bytes, int value) {
        bytes += char(value & 0xFF);
        bytes += char((value >> 8) & 0xFF);
    };
    QByteArray gif("GIF89a");
    put16(gif, picture.width());
    put16(gif, picture.height());
    // The explicit lengths here and on the colour table matter, because both literals hold zero
    // bytes at which a plain C string would end. The order of the table must match the indexes
    // chosen below: 0 for red, 1 for blue.
    gif += QByteArray("\x91\0\0", 3); // a colour table of four entries follows
    gif += QByteArray("\xDC\x14\x14\x14\x14\xDC\0\0\0\0\0\0", 12);
    gif += char(0x2C);
    put16(gif, 0);
    put16(gif, 0);
    put16(gif, picture.width());
    put16(gif, picture.height());
    gif += char(0);
    gif += char(2); // smallest code size: codes of three bits, clear = 4, end = 5
    QByteArray stream;
    quint32 bits = 0;
    int bitCount = 0;
    // Packs codes from the lowest bit upwards, as GIF's LZW wants them, and moves full bytes to
    // the stream. Codes 4, 0, 1 give 4 + (0 << 3) + (1 << 6) = 68, so 0x44 goes out after nine
    // bits and one bit waits for the next code.
    const auto code = [&](int value) {
        bits |= quint32(value) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            stream += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // The count runs on across rows and is not reset at a new line, since the LZW stream takes the
    // picture as one run of pixels.
    int pixel = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x, ++pixel) {
            // A clear code before every second pixel empties the decoder's table before it can
            // grow to the size at which codes widen to four bits. Without it the fixed three-bit
            // codes would soon be misread.
            if (pixel % 2 == 0)
                code(4);
            code(picture.pixelColor(x, y).red() > 128 ? 0 : 1);
        }
    }
    code(5);
    // The end code seldom finishes on a byte boundary. What is left goes out as a last byte with
    // zeros in its upper bits.
    if (bitCount > 0)
        stream += char(bits & 0xFF);
    // A data block carries its length in one byte, so the stream is cut into pieces of at most
    // 255; mid() shortens the last one. A stream of 600 bytes becomes blocks of 255, 255 and 90.
    for (qsizetype at = 0; at < stream.size(); at += 255) {
        const QByteArray block = stream.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    // A block of length zero ends the picture data, and the byte after it ends the file. Both are
    // needed for a complete GIF.
    gif += char(0);
    gif += char(0x3B);
    return gif;
}

// A TIFF of the picture whose orientation tag (numbered as EXIF numbers it) is `orientation`.
QByteArray TiffWithOrientation(const QImage &image, int orientation) {
    static const QImageIOHandler::Transformations turns[] = {
        QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270,
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(turns[orientation - 1]);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The HEIC file with every size box changed to declare `side` x `side` pixels, as a grid of one
// tile used again and again declares them.
QByteArray HeicDeclaring(QByteArray heic, quint32 side) {
    // After the four letters of the box type come four bytes of version and flags, then width and
    // height, hence the offsets 8 and 12. Numbers are overwritten in place, so no box changes its
    // length and the offsets in the file still hold. The array is taken by value, which leaves the
    // caller's bytes as they were.
    for (qsizetype at = heic.indexOf("ispe"); at >= 0; at = heic.indexOf("ispe", at + 4)) {
        qToBigEndian<quint32>(side, heic.data() + at + 8);
        qToBigEndian<quint32>(side, heic.data() + at + 12);
    }
    return heic;
}

// Reads a little-endian number of up to four bytes by starting at its highest byte: 36 00 00 00 in
// hexadecimal gives 54. The cast to quint8 keeps bytes above 127 from being extended with a sign.
// The caller must have checked that offset + size lies within the bytes.
quint32 Field(const QByteArray &bytes, int offset, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes[offset + i]);
    return value;
}

// Checks the file is an uncompressed, bottom-up, 24-bit BMP and returns the picture it holds.
QImage BitmapOf(const QString &path) {
    const QByteArray bytes = ReadBytes(path);
    // 54 is the 14-byte file header plus the 40-byte info header. Leaving here when the file is
    // shorter keeps the Field calls below inside the array.
    if (bytes.size() < 54 || !bytes.startsWith("BM")) {
        ADD_FAILURE() << "no BMP: " << path.toStdString();
        return {};
    }
    EXPECT_EQ(Field(bytes, 2, 4), static_cast<quint32>(bytes.size())) << "file size";
    EXPECT_EQ(Field(bytes, 10, 4), 54u) << "pixel offset";
    EXPECT_EQ(Field(bytes, 14, 4), 40u) << "info header size";
    // Width and height are signed in a BMP, and a negative height means rows stored from the top
    // down. Read as unsigned, such a height would pass the test for more than zero.
    const auto width = static_cast<qint32>(Field(bytes, 18, 4));
    const auto height = static_cast<qint32>(Field(bytes, 22, 4));
    EXPECT_GT(height, 0) << "rows stored bottom-up";
    EXPECT_EQ(Field(bytes, 26, 2), 1u) << "planes";
    EXPECT_EQ(Field(bytes, 28, 2), 24u) << "bits per pixel";
    EXPECT_EQ(Field(bytes, 30, 4), 0u) << "compression";
    // Rows are padded to a multiple of four bytes: a width of 30 needs 90 bytes and takes (90 + 3)
    // / 4 * 4 = 92. The product with the height is made in 64 bits.
    EXPECT_EQ(static_cast<qint64>(bytes.size()), 54 + qint64((width * 3 + 3) / 4 * 4) * height);
    QImage image;
    EXPECT_TRUE(image.loadFromData(bytes, "BMP"));
    return image;
}

// The tolerance is per channel and leaves room both for JPEG loss and for the shading of
// ShadedCornerPicture, whose green and blue stay within 40 of Blue's. No colour can be near both
// Red and Blue.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
}

// The corners run clockwise from 0 to 3, so the -1 of RedCorner equals none of them.
enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };

QColor ColorAt(const QImage &image, Corner corner) {
    // Samples two pixels in from both edges, away from the border itself. This also misses the
    // single transparent pixel that one test puts in the bottom-right corner: for 48 x 30 the
    // sample is at (45, 27), the transparent pixel at (47, 29).
    const int inset = 2;
    const int x = corner == TopRight || corner == BottomRight ? image.width() - 1 - inset : inset;
    const int y = corner == BottomLeft || corner == BottomRight ? image.height() - 1 - inset : inset;
    return image.pixelColor(x, y);
}

// Which corner is red; -1 when none or more than one is.
int RedCorner(const QImage &image) {
    int found = -1;
    for (Corner corner : {TopLeft, TopRight, BottomRight, BottomLeft}) {
        if (Near(ColorAt(image, corner), Red)) {
            if (found >= 0)
                return -1;
            found = corner;
        } else {
            // A corner that is not red has to be blue. A black or washed-out corner is therefore
            // reported here, even when the red one is where the test wants it.
            EXPECT_TRUE(Near(ColorAt(image, corner), Blue)) << "corner " << corner;
        }
    }
    return found;
}

// The same red corner on a blue that shades across and down: many colours, as a photo has.
QImage ShadedCornerPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Green climbs from 20 to below 60 down the picture, and blue from 190 to below 240 across
        // it. Every pixel stays near Blue for RedCorner, yet there are far more colours than the
        // two of CornerPicture, which is what steers a picture to JPEG instead of PNG.
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(20, 20 + 40 * y / height, 190 + 50 * x / width);
    }
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 3, height / 3, Red);
    return image;
}

// The picture a stored file holds, its pixels as stored (no orientation applied).
QImage StoredPixels(const QString &path) {
    QImage image;
    // loadFromData leaves EXIF orientation alone, unlike DecodePicture below. Tests use this one
    // to prove that a turn was made in the pixels and not just noted in the file.
    EXPECT_TRUE(image.loadFromData(ReadBytes(path))) << path.toStdString();
    return image;
}

// The picture a stored file shows, its orientation applied as the engine and the previews apply it.
QImage ShownPicture(const QString &path) {
    return DecodePicture(ReadBytes(path));
}

// Both are brought to one format first, since a palette picture and its 32-bit copy would differ
// in format while showing the same. The comparison covers size and alpha too.
bool SamePixels(const QImage &a, const QImage &b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// The tests append file names straight to `pictures`, so that path has to end in a separator.
// Picked writes a source file among the picks and gives back its path.
class PictureConversionTest : public PickFixture {};

TEST_F(PictureConversionTest, EachKindOfPictureIsKeptCompressedUnderItsName) {
    QImage clear = CornerPicture(48, 30).convertToFormat(QImage::Format_ARGB32);
    clear.setPixelColor(47, 29, QColor(0, 0, 0, 0));
    const QByteArray smallJpeg = Encoded(ShadedCornerPicture(48, 30), "jpeg");
    const QByteArray turnedJpeg = WithExifOrientation(Encoded(ShadedCornerPicture(60, 30), "jpeg"), 6);
    const QByteArray gif = EncodedGif(CornerPicture(48, 30));
    struct Kind {
        QString file;
        QByteArray bytes;
        StoredKind kind;
        QString stored;
        QSize shown;
    };
    const Kind kinds[] = {
        // Kept byte for byte, whatever their extension's letter case or their orientation.
        {QStringLiteral("photo.jpg"), smallJpeg, StoredKind::AsItIs, QStringLiteral("photo.jpg"), {48, 30}},
        {QStringLiteral("scan.JPEG"), smallJpeg, StoredKind::AsItIs, QStringLiteral("scan.JPEG"), {48, 30}},
        {QStringLiteral("phone.Jpe"), turnedJpeg, StoredKind::AsItIs, QStringLiteral("phone.Jpe"), {30, 60}},
        // Larger than any screen: fitted and written again.
        {QStringLiteral("large.jpg"),
         Encoded(ShadedCornerPicture(4000, 3000), "jpeg", 50),
         StoredKind::Jpeg,
         QStringLiteral("large.JPG"),
         {2880, 2160}},
        // A picture is what its content is, whatever its name says: a JPEG under another extension
        // is kept byte for byte as a JPEG, a PNG named as a bitmap is written as a PNG.
        {QStringLiteral("odd.png"), smallJpeg, StoredKind::AsItIs, QStringLiteral("odd.JPG"), {48, 30}},
        {QStringLiteral("photo-named.bmp"),
         smallJpeg,
         StoredKind::AsItIs,
         QStringLiteral("photo-named.JPG"),
         {48, 30}},
        {QStringLiteral("drawing-named.bmp"),
         Encoded(CornerPicture(48, 30), "png"),
         StoredKind::Png,
         QStringLiteral("drawing-named.PNG"),
         {48, 30}},
        // Photos of other kinds.
        {QStringLiteral("web.WebP"),
         Encoded(ShadedCornerPicture(48, 30), "webp", 100),
         StoredKind::Jpeg,
         QStringLiteral("web.JPG"),
         {48, 30}},
        {QStringLiteral("opaque.png"),
         Encoded(ShadedCornerPicture(48, 30), "png"),
         StoredKind::Jpeg,
         QStringLiteral("opaque.JPG"),
         {48, 30}},
        // Transparency or few colours: lossless.
        {QStringLiteral("shot.png"),
         Encoded(clear, "png"),
         StoredKind::Png,
         QStringLiteral("shot.PNG"),
         {48, 30}},
        {QStringLiteral("logo.gif"), gif, StoredKind::Png, QStringLiteral("logo.PNG"), {48, 30}},
        {QStringLiteral("print.tif"),
         Encoded(CornerPicture(48, 30), "tiff"),
         StoredKind::Png,
         QStringLiteral("print.PNG"),
         {48, 30}},
        {QStringLiteral("two.dots.PNG"),
         Encoded(CornerPicture(48, 30), "png"),
         StoredKind::Png,
         QStringLiteral("two.dots.PNG"),
         {48, 30}},
    };
    QStringList sources;
    QStringList expectedNames;
    for (const Kind &kind : kinds) {
        sources.append(Picked(kind.file, kind.bytes));
        expectedNames.append(kind.stored);
    }

    const auto result = CopyPicturesInto(pictures, sources);
    ASSERT_EQ(result.size(), std::size(kinds));
    for (size_t i = 0; i < result.size(); ++i) {
        const Kind &kind = kinds[i];
        SCOPED_TRACE(kind.file.toStdString());
        const std::optional<StoredPicture> stored = StorePictureFile(sources[static_cast<qsizetype>(i)]);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->kind, kind.kind);
        EXPECT_EQ(result[i].outcome, PictureCopyOutcome::Stored);
        EXPECT_EQ(result[i].name, kind.stored);
        EXPECT_FALSE(result[i].renamed);
        const QString path = pictures + result[i].name;
        EXPECT_EQ(ReadBytes(path), stored->bytes);
        const QImage shown = ShownPicture(path);
        EXPECT_EQ(shown.size(), kind.shown);
        EXPECT_EQ(RedCorner(shown),
                  kind.kind == StoredKind::AsItIs && kind.shown == QSize(30, 60) ? TopRight : TopLeft);
        switch (kind.kind) {
        case StoredKind::AsItIs:
            EXPECT_EQ(ReadBytes(path), kind.bytes);
            break;
        case StoredKind::Jpeg:
            EXPECT_TRUE(ReadBytes(path).startsWith("\xFF\xD8\xFF"));
            break;
        case StoredKind::Png: {
            EXPECT_TRUE(ReadBytes(path).startsWith("\x89PNG"));
            QImage source;
            ASSERT_TRUE(source.loadFromData(kind.bytes));
            EXPECT_TRUE(SamePixels(StoredPixels(path), source)) << "not lossless";
            break;
        }
        }
    }
    // Nothing but the stored pictures: no file written beside is left over.
    expectedNames.sort(Qt::CaseSensitive);
    EXPECT_EQ(Entries(pictures), expectedNames);
    for (const char *pattern : {"*.jpg", "*.jpeg", "*.png", "*.webp", "*.tif", "*.tiff", "*.gif", "*.bmp"})
        EXPECT_TRUE(ReadablePicturePatterns().contains(QLatin1String(pattern))) << pattern;
}

TEST_F(PictureConversionTest, HeicPhotoIsDecodedThroughLibheifAndKeptAsJpeg) {
    // Asked before the skip below, so that reading HEIC is required even where libheif cannot
    // encode the fixture.
    ASSERT_TRUE(ReadablePicturePatterns().contains(QStringLiteral("*.heic")));
    const QByteArray heic = EncodedHeic(ShadedCornerPicture(64, 48));
    if (heic.isEmpty())
        GTEST_SKIP() << "this libheif has no HEVC encoder to make the fixture";
    const QString photo = Picked(QStringLiteral("IMG_0001.HEIC"), heic);
    // The same file cut short cannot be decoded: reported, nothing written.
    const QString cut = Picked(QStringLiteral("cut.heic"), heic.left(heic.size() / 2));
    const auto result = CopyPicturesInto(pictures, {photo, cut});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].outcome, PictureCopyOutcome::Stored);
    EXPECT_EQ(result[0].name, QStringLiteral("IMG_0001.JPG"));
    const QImage stored = StoredPixels(pictures + QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(stored.size(), QSize(64, 48));
    EXPECT_EQ(RedCorner(stored), TopLeft);
    EXPECT_EQ(result[1].outcome, PictureCopyOutcome::Unreadable);
    EXPECT_EQ(Entries(pictures), QStringList({"IMG_0001.JPG"}));
}

TEST_F(PictureConversionTest, ExifOrientationTurnsAndMirrorsThePicture) {
    // Stored 60 wide and 30 high with red at the top left; where the red ends up and whether width
    // and height swap tell each of the eight orientations apart. A JPEG that fits keeps its
    // orientation in the file; one written again is turned in its pixels.
    struct Case {
        int orientation;
        Corner red;
        bool swapped;
    };
    const Case cases[] = {
        {1, TopLeft, false}, {2, TopRight, false}, {3, BottomRight, false}, {4, BottomLeft, false},
        {5, TopLeft, true},  {6, TopRight, true},  {7, BottomRight, true},  {8, BottomLeft, true},
    };
    const QByteArray jpeg = Encoded(ShadedCornerPicture(60, 30), "jpeg");
    QStringList kept;
    QStringList written;
    for (const Case &c : cases) {
        kept.append(Picked(QStringLiteral("turned%1.jpg").arg(c.orientation),
                           WithExifOrientation(jpeg, c.orientation)));
        written.append(Picked(QStringLiteral("turned%1.tif").arg(c.orientation),
                              TiffWithOrientation(ShadedCornerPicture(60, 30), c.orientation)));
    }
    const auto result = CopyPicturesInto(pictures, kept + written);
    ASSERT_EQ(result.size(), 2 * std::size(cases));
    for (size_t i = 0; i < result.size(); ++i) {
        const Case &c = cases[i % std::size(cases)];
        const bool asItIs = i < std::size(cases);
        SCOPED_TRACE(result[i].name.toStdString());
        ASSERT_EQ(result[i].outcome, PictureCopyOutcome::Stored);
        const QString path = pictures + result[i].name;
        EXPECT_EQ(ReadBytes(path) == ReadBytes((kept + written)[static_cast<qsizetype>(i)]), asItIs);
        const QImage shown = asItIs ? ShownPicture(path) : StoredPixels(path);
        EXPECT_EQ(shown.size(), c.swapped ? QSize(30, 60) : QSize(60, 30));
        EXPECT_EQ(RedCorner(shown), c.red);
    }
}

TEST_F(PictureConversionTest, LargePicturesAreScaledDownToFitNeverUp) {
    struct Case {
        QSize stored;
        QSize written;
        int orientation = 1;
        const char *format = "jpeg";
    };
    // The screen box is 3840 x 2160, and the smaller of the two ratios decides. For 4000 x 3000
    // they are 0.96 and 0.72, giving 2880 x 2160. With orientation 6 the box applies to the turned
    // 3000 x 4000, so 2160 / 4000 = 0.54 gives 1620 x 2160. For 10000 x 7000 the width comes to
    // 3085.7 and is cut to 3085, not rounded up.
    const Case cases[] = {
        {QSize(4000, 3000), QSize(2880, 2160)},           // height limits
        {QSize(7680, 2160), QSize(3840, 1080)},           // width limits
        {QSize(2000, 5000), QSize(864, 2160)},            // upright
        {QSize(4000, 3000), QSize(1620, 2160), 6},        // stored lying, written upright
        {QSize(4000, 3000), QSize(2880, 2160), 1, "png"}, // scaled by Qt, not by the JPEG decoder
        {QSize(10000, 7000), QSize(3085, 2160)},          // more than Qt decodes at full size
        {QSize(3840, 2160), QSize(3840, 2160)},           // fits exactly: kept
        {QSize(320, 200), QSize(320, 200)},               // small: never made larger
    };
    QStringList sources;
    for (const Case &c : cases) {
        const QByteArray bytes = Encoded(CornerPicture(c.stored.width(), c.stored.height()), c.format, 50);
        // Orientation and format are part of the name because three cases share the size 4000 x
        // 3000. They would otherwise overwrite one another's source or be renamed. The format
        // fills both places marked %4.
        sources.append(Picked(QStringLiteral("p%1x%2-%3-%4.%4")
                                  .arg(c.stored.width())
                                  .arg(c.stored.height())
                                  .arg(c.orientation)
                                  .arg(QLatin1String(c.format)),
                              c.orientation == 1 ? bytes : WithExifOrientation(bytes, c.orientation)));
    }
    const auto result = CopyPicturesInto(pictures, sources);
    ASSERT_EQ(result.size(), std::size(cases));
    for (size_t i = 0; i < result.size(); ++i) {
        SCOPED_TRACE(result[i].name.toStdString());
        ASSERT_EQ(result[i].outcome, PictureCopyOutcome::Stored);
        const QImage stored = StoredPixels(pictures + result[i].name);
        EXPECT_EQ(stored.size(), cases[i].written);
        // Read from the stored pixels, so the case with orientation 6 passes only if the turn was
        // made before the file was written.
        EXPECT_EQ(RedCorner(stored), cases[i].orientation == 6 ? TopRight : TopLeft);
    }
}

TEST_F(PictureConversionTest, TheBitmapWayForComparisonsStillFitsAndEncodes) {
    const QString photo = Picked(QStringLiteral("photo.jpg"), Encoded(CornerPicture(4000, 3000), "jpeg", 50));
    // ConvertToBitmapFile hands back bytes and leaves the writing to the caller. The test stores
    // them itself so that BitmapOf can check the header as well as the picture.
    const std::optional<QByteArray> bmp = ConvertToBitmapFile(photo);
    ASSERT_TRUE(bmp);
    WriteBytes(pictures + QStringLiteral("photo.BMP"), *bmp);
    const QImage bitmap = BitmapOf(pictures + QStringLiteral("photo.BMP"));
    EXPECT_EQ(bitmap.size(), QSize(2880, 2160));
    EXPECT_EQ(RedCorner(bitmap), TopLeft);
}

TEST_F(PictureConversionTest, TakenNamesGetNumbersAndAnUnchangedRepickKeepsItsFile) {
    // The folder holds another beach picture, in other letter case.
    WriteBytes(pictures + QStringLiteral("BEACH.JPG"), Encoded(ShadedCornerPicture(8, 8), "jpeg"));
    const QString jpeg = Picked(QStringLiteral("beach.jpg"), Encoded(ShadedCornerPicture(40, 30), "jpeg"));
    QDir(picks.Path()).mkdir(QStringLiteral("other"));
    const QString png = Picked(QStringLiteral("other/beach.png"), Encoded(CornerPicture(30, 40), "png"));
    const QString gif = Picked(QStringLiteral("beach.gif"), EncodedGif(CornerPicture(20, 20)));
    // A photo written as "sea.JPG" takes the name a JPEG kept as it is would have had.
    const QString webp =
        Picked(QStringLiteral("sea.webp"), Encoded(ShadedCornerPicture(40, 30), "webp", 100));
    const QString sea = Picked(QStringLiteral("sea.jpg"), Encoded(ShadedCornerPicture(30, 40), "jpeg"));
    const QString bitmap = Picked(QStringLiteral("dune.bmp"), "BM bitmap bytes");

    const auto first = CopyPicturesInto(pictures, {jpeg, png, gif, webp, sea, bitmap});
    struct Expected {
        QString name;
        bool renamed;
        PictureCopyOutcome outcome;
    };
    const Expected expected[] = {
        {QStringLiteral("beach-2.jpg"), true, PictureCopyOutcome::Stored},
        {QStringLiteral("beach.PNG"), false, PictureCopyOutcome::Stored},
        {QStringLiteral("beach-2.PNG"), true, PictureCopyOutcome::Stored},
        {QStringLiteral("sea.JPG"), false, PictureCopyOutcome::Stored},
        {QStringLiteral("sea-2.jpg"), true, PictureCopyOutcome::Stored},
        {QStringLiteral("dune.bmp"), false, PictureCopyOutcome::Copied},
    };
    ASSERT_EQ(first.size(), std::size(expected));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, expected[i].name) << i;
        EXPECT_EQ(first[i].renamed, expected[i].renamed) << i;
        EXPECT_EQ(first[i].outcome, expected[i].outcome) << i;
    }
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("beach-2.jpg")), ReadBytes(jpeg));
    EXPECT_EQ(StoredPixels(pictures + QStringLiteral("beach.PNG")).size(), QSize(30, 40));
    EXPECT_EQ(StoredPixels(pictures + QStringLiteral("beach-2.PNG")).size(), QSize(20, 20));
    EXPECT_EQ(ReadBytes(pictures + QStringLiteral("BEACH.JPG")), Encoded(ShadedCornerPicture(8, 8), "jpeg"));

    // Picked again unchanged, each picture finds its own file; a changed one gets a new name.
    WriteBytes(png, Encoded(CornerPicture(36, 40), "png"));
    const auto again = CopyPicturesInto(pictures, {jpeg, png, webp, sea});
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[0].name, QStringLiteral("beach-2.jpg"));
    EXPECT_EQ(again[0].outcome, PictureCopyOutcome::Stored);
    EXPECT_EQ(again[1].name, QStringLiteral("beach-3.PNG"));
    EXPECT_EQ(again[2].name, QStringLiteral("sea.JPG"));
    EXPECT_EQ(again[3].name, QStringLiteral("sea-2.jpg"));
    // Picked from the picture folder itself, a stored picture stands for itself.
    const auto inFolder = CopyPicturesInto(
        pictures, {pictures + QStringLiteral("beach.PNG"), pictures + QStringLiteral("beach-2.PNG"),
                   pictures + QStringLiteral("sea.JPG"), pictures + QStringLiteral("beach-2.jpg")});
    ASSERT_EQ(inFolder.size(), 4u);
    for (const PickedPicture &picture : inFolder) {
        EXPECT_TRUE(picture.InPictureFolder()) << picture.name.toStdString();
        EXPECT_EQ(picture.name, QFileInfo(picture.source).fileName());
        EXPECT_FALSE(picture.renamed) << picture.name.toStdString();
    }
    EXPECT_EQ(Entries(pictures), QStringList({"BEACH.JPG", "beach-2.PNG", "beach-2.jpg", "beach-3.PNG",
                                              "beach.PNG", "dune.bmp", "sea-2.jpg", "sea.JPG"}));
}

TEST_F(PictureConversionTest, UnreadableOrUnwritablePictureIsReportedAndTheOthersGoOn) {
    const QByteArray good = Encoded(CornerPicture(40, 30), "jpeg");
    // The first two bytes are the start marker of a JPEG, so the file looks like one at its very
    // beginning and fails in what follows.
    const QString corrupt = Picked(QStringLiteral("corrupt.jpg"), good.left(2) + QByteArray(500, '\x5A'));
    const QString empty = Picked(QStringLiteral("empty.png"), QByteArray());
    const QString text = Picked(QStringLiteral("notes.webp"), "not a picture at all");
    const QString first = Picked(QStringLiteral("first.jpg"), good);
    // JPEG bytes under a .png name are written again as refused.JPG, the name the fault below
    // waits for. The fault stays in force while its object lives, so it must be declared before
    // the copy starts.
    const QString refused = Picked(QStringLiteral("refused.png"), good);
    const QString last = Picked(QStringLiteral("last.jpg"), good);
    ScopedFileFault fault([](FileOp op, const QString &path) {
        return op == FileOp::WriteFile && path.endsWith(QStringLiteral("refused.JPG"));
    });
    const auto result = CopyPicturesInto(pictures, {corrupt, first, empty, text, refused, last});
    const PictureCopyOutcome expected[] = {PictureCopyOutcome::Unreadable, PictureCopyOutcome::Stored,
                                           PictureCopyOutcome::Unreadable, PictureCopyOutcome::Unreadable,
                                           PictureCopyOutcome::Failed,     PictureCopyOutcome::Stored};
    ASSERT_EQ(result.size(), std::size(expected));
    for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(result[i].outcome, expected[i]) << i;
        // A picture that was not stored must not claim a place in the folder, whether it could not
        // be read or could not be written.
        EXPECT_EQ(result[i].InPictureFolder(), expected[i] == PictureCopyOutcome::Stored) << i;
    }
    // The refused write leaves nothing behind either, not even a partial file.
    EXPECT_EQ(Entries(pictures), QStringList({"first.jpg", "last.jpg"}));
}

TEST_F(PictureConversionTest, StopAfterAConversionKeepsItWholeAndWritesNoLaterOne) {
    QStringList sources;
    for (int i = 0; i < 5; ++i) {
        sources.append(
            Picked(QStringLiteral("p%1.png").arg(i), Encoded(ShadedCornerPicture(2000 + i, 1500), "png")));
    }
    // The callback allows position 0 and answers false from position 1 on, which ends the run
    // after the first picture.
    const auto result = CopyPicturesInto(
        pictures, sources, [](qsizetype position, const QString &) { return position < 1; }, 2);
    // The result keeps one entry for each source even when the run ends early, so callers can go
    // on matching by index.
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0].outcome, PictureCopyOutcome::Stored);
    EXPECT_EQ(result[1].outcome, PictureCopyOutcome::NotReached);
    EXPECT_EQ(result[4].outcome, PictureCopyOutcome::NotReached);
    EXPECT_EQ(Entries(pictures), QStringList({"p0.JPG"}));
    EXPECT_EQ(StoredPixels(pictures + QStringLiteral("p0.JPG")).size(), QSize(2000, 1500));
}

// The peak resident size of this process since the last reset, and the reset.
qint64 PeakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void ResetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

TEST_F(PictureConversionTest, PictureBombsAreRefusedFromTheirHeadersByConversionAndPreview) {
    std::vector<PictureBomb> bombs = PictureBombs();
    const std::vector<PictureBomb> icons = IconBombs();
    bombs.insert(bombs.end(), icons.begin(), icons.end());
    const QByteArray heic = EncodedHeic(CornerPicture(64, 48));
    const QByteArray gridHeic = EncodedHeic(CornerPicture(60, 60));
    if (!heic.isEmpty()) {
        // Over libheif's own limit of a side, and (9000 square) within it but over the pixel budget.
        bombs.push_back({QStringLiteral("coded-9000.heic"), HeicDeclaring(heic, 9000)});
        bombs.push_back({QStringLiteral("coded-16384.heic"), HeicDeclaring(heic, 16384)});
        bombs.push_back({QStringLiteral("coded-31744.heic"), HeicDeclaring(heic, 31744)});
        // Grids that libheif decodes at another size than it names.
        ASSERT_EQ(HeifPrimarySize(gridHeic), QSize(60, 60)) << "the fixture is a grid";
        const std::vector<PictureBomb> grids = HeicGridBombs(gridHeic);
        bombs.insert(bombs.end(), grids.begin(), grids.end());
    }
    const auto expectedFailure = [](const PictureBomb &bomb) {
        return bomb.name.startsWith(QStringLiteral("wrapped.")) ? DecodeFailure::NotAPicture
                                                                : DecodeFailure::OverBudget;
    };
    QStringList sources;
    ResetPeakResident();
    const qint64 before = PeakResidentKb();
    for (const PictureBomb &bomb : bombs) {
        SCOPED_TRACE(bomb.name.toStdString());
        ASSERT_FALSE(bomb.bytes.isEmpty());
        EXPECT_LT(bomb.bytes.size(), 4096);
        sources.append(Picked(bomb.name, bomb.bytes));
        // Refused before any decoding: the header alone is over the budget, or it is no picture.
        const DecodeStop never;
        StoppableBuffer device(bomb.bytes, never);
        DecodeFailure failure = DecodeFailure::None;
        EXPECT_FALSE(CheckPictureBudget(device, &failure));
        EXPECT_EQ(failure, expectedFailure(bomb));
        EXPECT_FALSE(StorePictureFile(sources.last(), DecodeStop(), &failure));
        EXPECT_EQ(failure, expectedFailure(bomb));
        const DecodedPicture preview = ReadPicturePreviewApart(sources.last(), QSize(200, 150), DecodeStop());
        EXPECT_TRUE(preview.image.isNull());
        EXPECT_EQ(preview.failure, expectedFailure(bomb));
    }
    const QString good = Picked(QStringLiteral("good.jpg"), Encoded(CornerPicture(40, 30), "jpeg"));
    const auto result = CopyPicturesInto(pictures, sources + QStringList{good});
    ASSERT_EQ(result.size(), bombs.size() + 1);
    for (size_t i = 0; i < bombs.size(); ++i) {
        EXPECT_EQ(result[i].outcome, PictureCopyOutcome::Unreadable) << bombs[i].name.toStdString();
        EXPECT_EQ(result[i].failure, expectedFailure(bombs[i])) << bombs[i].name.toStdString();
    }
    EXPECT_EQ(result.back().outcome, PictureCopyOutcome::Stored);
    EXPECT_EQ(Entries(pictures), QStringList({"good.jpg"}));
    // Nothing of any bomb was decoded in this process.
    EXPECT_LT(PeakResidentKb() - before, 50 * 1024);
}

TEST(PictureBudget, HeadersWithinAndOverTheBudget) {
    struct Case {
        const char *what;
        QByteArray bytes;
        bool fits;
        bool scaled = false;
    };
    // The explicit length of 8 keeps the zero byte that separates keyword and text in a tEXt
    // chunk. In the larger chunk those eight bytes are also what lifts it over
    // MaxMetadataChunkBytes.
    const QByteArray text = PngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(1000, 'x'));
    const QByteArray bigText =
        PngChunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(MaxMetadataChunkBytes, 'x'));
    // 8192 x 4096 is 33,554,432 pixels, and one more row is already refused. The progressive cases
    // sit on either side of the same number: 5792 squared is 33,547,264 and 5793 squared is
    // 33,558,849.
    const Case cases[] = {
        {"small PNG with text", PngDeclaring(4, 4, text + PngChunk("IEND", {})), true},
        {"PNG with a text chunk over the metadata limit", PngDeclaring(4, 4, bigText + PngChunk("IEND", {})),
         false},
        {"PNG at the pixel budget", PngDeclaring(8192, 4096), true},
        {"PNG one row over it", PngDeclaring(8192, 4097), false},
        {"sequential JPEG read scaled", Encoded(CornerPicture(64, 48), "jpeg"), true, true},
        {"progressive JPEG of its real size", ProgressiveJpegDeclaring(16), true},
        {"sequential JPEG declaring more than its bytes can hold", JpegDeclaring(2048, false), false},
        {"progressive JPEG declaring 5792 square", ProgressiveJpegDeclaring(5792), true},
        {"progressive JPEG declaring 5793 square", ProgressiveJpegDeclaring(5793), false},
        {"not a picture", QByteArray("just some text"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DecodeStop never;
        StoppableBuffer device(c.bytes, never);
        const std::optional<PictureHeader> header = CheckPictureBudget(device);
        EXPECT_EQ(header.has_value(), c.fits);
        // A refused picture has no header to look at, so `scaled` counts just for the cases that
        // fit.
        if (header) {
            EXPECT_EQ(header->scaledWhileDecoding, c.scaled);
        }
        // The check must leave the device at its start, whether it accepts or refuses, so that a
        // decoder given the same device afterwards reads from the first byte.
        EXPECT_EQ(device.pos(), 0);
    }
}

TEST_F(PictureConversionTest, AStopOrTheTimeLimitEndsADecodingAtItsNextRead) {
    // A clock that moves one millisecond each time it is asked: the stop is asked at every read.
    const QString photo = Picked(QStringLiteral("photo.jpg"), Encoded(CornerPicture(2400, 1800), "jpeg", 95));
    qint64 asked = 0;
    const auto ticking = [&asked] { return ++asked; };
    DecodeStop counting(qint64(1) << 40, nullptr, ticking);
    counting.Start();
    asked = 0;
    ASSERT_TRUE(StorePictureFile(photo, counting));
    const qint64 checksInWholeConversion = asked;
    ASSERT_GT(checksInWholeConversion, 20) << "the decoder must ask for its bytes in many reads";

    // The same conversion with its time limit half way through gives nothing.
    asked = 0;
    DecodeStop halfWay(checksInWholeConversion / 2, nullptr, ticking);
    halfWay.Start();
    DecodeFailure failure = DecodeFailure::None;
    EXPECT_FALSE(StorePictureFile(photo, halfWay, &failure));
    EXPECT_LT(asked, checksInWholeConversion);
    EXPECT_EQ(failure, DecodeFailure::TooSlow);

    // A caller's stop ends it as well.
    DecodeStop stopped;
    stopped.Stop();
    EXPECT_FALSE(StorePictureFile(photo, stopped, &failure));
    EXPECT_EQ(failure, DecodeFailure::Stopped);
}

TEST_F(PictureConversionTest, OnlyRegularFilesOfASensibleSizeAreRead) {
    // Each is refused at once: a pipe is never waited on, a device never read to its end.
    const QString pipe = picks / QStringLiteral("pipe.jpg");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A reader
    // that opened it the plain way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = picks / QStringLiteral("zero.jpg");
    // A link with a picture's name, so what counts is the kind of file it leads to. /dev/zero
    // delivers bytes without end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // Larger than any picture file that is read (sparse: it takes no room on the disk).
    const QString huge = Picked(QStringLiteral("huge.png"), PngDeclaring(4, 4));
    // The file starts as a tiny PNG within the pixel budget and is then made one byte longer than
    // the limit, so its size is the reason left to refuse it.
    ASSERT_TRUE(QFile::resize(huge, PictureFileLimit + 1));
    const auto result = CopyPicturesInto(pictures, {pipe, zero, huge});
    ASSERT_EQ(result.size(), 3u);
    for (const PickedPicture &picture : result)
        EXPECT_EQ(picture.outcome, PictureCopyOutcome::Unreadable) << picture.name.toStdString();
    EXPECT_TRUE(Entries(pictures).isEmpty());
}

} // namespace
} // namespace zanto::test
