// Pictures read at the size they are shown, and the painting of each transition.
#include "BitmapStreamReader.h"
#include "JpegReader.h"
#include "PictureBombs.h"
#include "PictureDecoder.h"
#include "PictureMemory.h"
#include "ReadOnlyFile.h"
#include "SaverFolder.h"
#include "Transition.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace zanto::test {
namespace {

// Puts both lists of bombs together and writes every one of them to disk under two names, so it
// meets the reader its own name chooses as well as the bitmap reader. A refusal is a null picture.
TEST(PictureBombs, ArePassedOverFromTheirHeaders) {
    TempFolder temp;
    std::vector<PictureBomb> bombs = PictureBombs();
    const std::vector<PictureBomb> icons = IconBombs();
    bombs.insert(bombs.end(), icons.begin(), icons.end());
    for (const PictureBomb &bomb : bombs) {
        // Names the bomb in a failure message, since the checks run in a loop.
        SCOPED_TRACE(bomb.name.toStdString());
        // Under its own name, as a stored picture, and under a bitmap's name: refused each way.
        for (const QString &name : {bomb.name, bomb.name + QStringLiteral(".BMP")}) {
            const QString path = temp / name;
            WriteBytes(path, bomb.bytes);
            EXPECT_TRUE(DecodeFittedPicture(path, {1920, 1080}).isNull()) << name.toStdString();
        }
    }
}

// The same small red picture is encoded in three formats and stored under right and wrong names.
// The name decides which reader is used, and contents of another format are refused, not
// recognised and shown.
TEST(StoredPictures, AreReadOnlyAsTheFormatTheirNameSays) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Encodes in memory, so the bytes can be stored under a name that doesn't match them; saving
    // by file name would tie the two together.
    const auto encoded = [&image](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(image);
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        bool shown;
    };
    // Upper-case endings count as well as lower-case ones. A real JPEG or PNG under another
    // format's name, or under a name with no ending, must give nothing.
    const Case cases[] = {
        {"photo.JPG", encoded("jpeg"), true},   {"drawing.PNG", encoded("png"), true},
        {"plain.BMP", encoded("bmp"), true},    {"photo.bmp", encoded("jpeg"), false},
        {"drawing.bmp", encoded("png"), false}, {"photo.png", encoded("jpeg"), false},
        {"plain.jpg", encoded("bmp"), false},   {"animation.gif", encoded("png"), false},
        {"photo", encoded("jpeg"), false},
    };
    TempFolder temp;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = temp / QString::fromLatin1(c.name);
        WriteBytes(path, c.bytes);
        const QImage picture = DecodeFittedPicture(path, {400, 300});
        EXPECT_EQ(!picture.isNull(), c.shown);
        if (c.shown) {
            // 40 x 30 has the proportions of the 400 x 300 screen, so it fills it exactly.
            EXPECT_EQ(picture.size(), QSize(400, 300));
        }
    }
}

// The smaller of the two ratios of screen to picture decides the size.
TEST(FittedSize, KeepsProportionsInsideTheScreen) {
    // The ratios are 1920 / 400 = 4.8 and 1080 / 300 = 3.6; 3.6 wins and gives 1440 x 1080.
    EXPECT_EQ(FittedSize({400, 300}, {1920, 1080}), QSize(1440, 1080));
    EXPECT_EQ(FittedSize({300, 400}, {1920, 1080}), QSize(810, 1080));
    EXPECT_EQ(FittedSize({4000, 1000}, {1920, 1080}), QSize(1920, 480));
    // The true height would be 1 x 100 / 20000 = 0.005. It is held at 1, because a height of 0
    // would make the picture vanish.
    EXPECT_EQ(FittedSize({20000, 1}, {100, 100}), QSize(100, 1));
    // A picture without width gives an empty size, so there is no ratio to work out from it.
    EXPECT_TRUE(FittedSize({0, 10}, {100, 100}).isEmpty());
}

// A picture with four coloured quarters, to check orientation and colour after reduction.
QImage Quarters(QSize size, QImage::Format format) {
    // Drawn in RGB32 and converted at the end, because QPainter can't paint on a palette image.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The right and lower quarters take what is left after halving, so at an odd size no row or
    // column stays unpainted.
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::white);
    painter.end();
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format, Qt::ThresholdDither);
}

// A pixel format to store the bitmap in, and the name its test gets.
struct FormatCase {
    const char *what;
    QImage::Format format;
};

// Runs the reduction test once for each stored format.
class BitmapReduction : public ::testing::TestWithParam<FormatCase> {};

// The quarters show whether the reduced picture is upright and its channels are in order: a flip,
// a mirroring or red swapped with blue would put a wrong colour at one of the four points.
TEST_P(BitmapReduction, LargeBitmapsAreReducedWhileRead) {
    TempFolder temp;
    const QString path = temp / QStringLiteral("big.bmp");
    ASSERT_TRUE(Quarters({1600, 1200}, GetParam().format).save(path, "BMP"));
    // Makes sure the streaming reader takes this format, so a failure further down isn't put down
    // to a bitmap it doesn't handle.
    ASSERT_TRUE(BitmapStreamReader(path).CanStream());

    const QImage picture = DecodeFittedPicture(path, {400, 400});
    // 1600 x 1200 fits 400 x 400 by its width, a quarter of the size, so the height is 300.
    ASSERT_EQ(picture.size(), QSize(400, 300));
    ASSERT_EQ(picture.format(), QImage::Format_RGB32);
    // Allows each channel to be off by up to 7, for rounding in the format conversion and the
    // reduction.
    auto near = [](QRgb got, QColor want) {
        return std::abs(qRed(got) - want.red()) < 8 && std::abs(qGreen(got) - want.green()) < 8 &&
               std::abs(qBlue(got) - want.blue()) < 8;
    };
    // The quarters now measure 200 x 150, so the four points lie at least 50 pixels from a border,
    // where colours could blend.
    EXPECT_TRUE(near(picture.pixel(50, 50), Qt::red));
    EXPECT_TRUE(near(picture.pixel(350, 50), Qt::green));
    EXPECT_TRUE(near(picture.pixel(50, 250), Qt::blue));
    EXPECT_TRUE(near(picture.pixel(350, 250), Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapReduction,
                         ::testing::Values(FormatCase{"TrueColour", QImage::Format_RGB32},
                                           FormatCase{"WithAlpha", QImage::Format_ARGB32},
                                           FormatCase{"Palette", QImage::Format_Indexed8}),
                         [](const ::testing::TestParamInfo<FormatCase> &row) {
                             // Becomes part of the test's name, so the text must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(row.param.what);
                         });

// The header of an uncompressed bitmap file, followed by `pixelBytes` bytes of pixel rows.
QByteArray BitmapHeader(int width, int height, int bits, QList<QRgb> palette) {
    // 14 bytes of file header and 40 of picture header, then four bytes for each palette colour.
    // It starts as zeros, so fields not written below, such as the compression, read as 0, which
    // means uncompressed.
    QByteArray bytes(54 + palette.size() * 4, '\0');
    // Bitmap fields are little-endian whatever machine the test runs on.
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, bytes.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Where the pixel rows begin, straight after the palette: 54 without one, 62 with two colours.
    put32(10, quint32(bytes.size()));
    put32(14, 40);
    put32(18, quint32(width));
    // A negative height passes through the cast with its bits unchanged, so -2 is stored as
    // 0xFFFFFFFE, the bitmap's way of saying that its rows run from top to bottom.
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, quint16(bits));
    put32(46, quint32(palette.size()));
    // The mask clears the alpha that qRgb sets. Stored little-endian, the colour then lies as
    // blue, green, red and a zero byte, the order of a bitmap's palette.
    for (int i = 0; i < palette.size(); ++i)
        put32(54 + i * 4, palette[i] & 0xFFFFFF);
    return bytes;
}

// Only a reader that reduces while it reads can show this without holding the full picture in
// memory.
TEST(HugeBitmap, IsShownAtScreenSize) {
    // 20,000 x 20,000 pixels at one bit each (50 MB on disk): at full size it would need 1.6 GB.
    TempFolder temp;
    const QString path = temp / QStringLiteral("huge.bmp");
    const int side = 20000;
    // Bitmap rows are padded to a multiple of four bytes. Here 20000 bits take 625 words of 32
    // bits, or 2500 bytes, and 20000 such rows make the 50 MB.
    const int rowBytes = ((side + 31) / 32) * 4;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With one bit to a pixel, a 0 bit picks black and a 1 bit yellow, so rows filled with 0x00 or
    // 0xFF bytes have a single colour.
    file.write(BitmapHeader(side, side, 1, {qRgb(0, 0, 0), qRgb(255, 255, 0)}));
    // Bottom-up rows: the lower half black, the upper half yellow.
    const QByteArray black(rowBytes, '\0'), yellow(rowBytes, '\xFF');
    // Writes row by row from two prepared rows, so the test doesn't need the 50 MB in memory
    // either.
    for (int r = 0; r < side; ++r)
        file.write(r < side / 2 ? black : yellow);
    file.close();

    const QImage picture = DecodeFittedPicture(path, {640, 480});
    ASSERT_EQ(picture.size(), QSize(480, 480));
    // The halves meet at row 240, so rows 100 and 400 are well inside them. Reading the rows in
    // the wrong direction would swap the two colours.
    EXPECT_EQ(picture.pixel(240, 100), qRgb(255, 255, 0));
    EXPECT_EQ(picture.pixel(240, 400), qRgb(0, 0, 0));
}

// The header promises 20000 rows of 60000 bytes, but the file holds 100000 bytes, one row and part
// of the next. The result must be null, not a picture with its remainder left blank.
TEST(HugeBitmap, TruncatedOneGivesNothing) {
    TempFolder temp;
    const QString path = temp / QStringLiteral("cut.bmp");
    QByteArray bytes = BitmapHeader(20000, 20000, 24, {});
    bytes.append(QByteArray(100000, '\x7F'));
    WriteBytes(path, bytes);
    EXPECT_TRUE(DecodeFittedPicture(path, {640, 480}).isNull());
}

// Pictures small and screen-sized are ordinary images: writable, each copy its own once written.
TEST(NewPicture, IsAnOrdinaryImageAtEverySize) {
    // A tiny size, a full screen and an odd width, so a difference in how small and large pictures
    // get their memory would show.
    for (const QSize size : {QSize(3, 2), QSize(3840, 2160), QSize(1001, 1500)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage picture = NewPicture(size);
        ASSERT_EQ(picture.size(), size);
        ASSERT_EQ(picture.format(), QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        // QImage copies share their pixels until one is written. The write below must give the
        // picture its own pixels and leave this copy as it was.
        const QImage copy = picture;
        picture.setPixel(size.width() - 1, size.height() - 1, qRgb(200, 0, 0));
        EXPECT_EQ(copy.pixel(size.width() - 1, size.height() - 1), qRgb(10, 20, 30));
        EXPECT_EQ(picture.pixel(size.width() - 1, size.height() - 1), qRgb(200, 0, 0));
        EXPECT_EQ(picture.pixel(0, 0), qRgb(10, 20, 30));
    }
    // Sizes that can't be made give a null picture: one has no width, the other would need 2^62
    // bytes.
    EXPECT_TRUE(NewPicture({0, 5}).isNull());
    EXPECT_TRUE(NewPicture({1 << 30, 1 << 30}).isNull());
}

// A bitmap read at its own size gives exactly its pixels, at every depth and width (row padding).
TEST(BitmapAtFullSize, GivesExactlyItsPixels) {
    // Compares the streaming reader with Qt's own bitmap reader, then checks by hand a file with
    // its rows stored from the top.
    TempFolder temp;
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8,
                                      QImage::Format_Mono};
    for (const QImage::Format format : formats) {
        // Narrow widths leave different amounts of padding at the end of a row. At one bit to a
        // pixel, 33 is the first width to need a second word, so its rows take 8 bytes instead of
        // 4.
        for (const int width : {1, 2, 3, 5, 7, 33}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " width " << width);
            QImage image(width, 3, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < width; ++x)
                    image.setPixel(x, y, qRgb((x * 37 + y * 90) % 256, (x * 11) % 256, (y * 70 + x) % 256));
            const QString path = temp / QStringLiteral("full.bmp");
            ASSERT_TRUE(image.convertToFormat(format, Qt::ThresholdDither).save(path, "BMP"));
            // The wanted pixels come from the saved file and not from the image above, because
            // converting to a palette or to black and white has already changed the colours.
            const QImage want = QImage(path).convertToFormat(QImage::Format_RGB32);
            BitmapStreamReader reader(path);
            ASSERT_TRUE(reader.CanStream());
            // Asking for the bitmap's own size leaves nothing to reduce, so the pixels must be
            // equal and not just close.
            EXPECT_EQ(reader.ReadReduced(reader.Size()), want);
        }
    }
    // Rows stored top to bottom.
    QByteArray bytes = BitmapHeader(2, -2, 24, {});
    bytes.append(QByteArray::fromHex("0000ff00ff000000"    // red, green, padding
                                     "ff0000ffffff0000")); // blue, white, padding
    const QString path = temp / QStringLiteral("topdown.bmp");
    WriteBytes(path, bytes);
    BitmapStreamReader reader(path);
    ASSERT_TRUE(reader.CanStream());
    const QImage got = reader.ReadReduced({2, 2});
    ASSERT_EQ(got.size(), QSize(2, 2));
    // The first stored row must come out on top. Read as an ordinary bottom-up bitmap, this pixel
    // would be blue.
    EXPECT_EQ(got.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(got.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(got.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(got.pixel(1, 1), qRgb(255, 255, 255));
}

// The height decides: 1080 / 30 = 36, and 40 x 36 = 1440. A plain colour must come through the
// enlarging unchanged.
TEST(SmallBitmap, IsScaledUpToFit) {
    TempFolder temp;
    const QString path = temp / QStringLiteral("small.BMP");
    SaverFolder::WriteBitmapAt(path, {40, 30}, Qt::green);
    const QImage picture = DecodeFittedPicture(path, {1920, 1080});
    EXPECT_EQ(picture.size(), QSize(1440, 1080));
    EXPECT_EQ(picture.pixel(720, 540), qRgb(0, 255, 0));
}

// The colours of the four quarters of a decoded picture, as the names of DominantColour.
QStringList QuarterColours(const QImage &picture) {
    // Looks only at the middle half of each quarter, since scaling and JPEG blur the borders. In a
    // 400 x 300 picture a quarter is 200 pixels wide, and 50 are left out at either side.
    const int w = picture.width() / 2, h = picture.height() / 2;
    QStringList colours;
    for (const QRect &quarter :
         {QRect(0, 0, w, h), QRect(w, 0, w, h), QRect(0, h, w, h), QRect(w, h, w, h)}) {
        // White reads as "mixed"; the quarters are told apart by their pure colours.
        const QImage part = picture.copy(quarter.adjusted(w / 4, h / 4, -w / 4, -h / 4));
        // One pixel is enough to recognise white; the limit of 200 leaves room for JPEG's losses.
        const QRgb middle = part.pixel(part.width() / 2, part.height() / 2);
        colours.append(qRed(middle) > 200 && qGreen(middle) > 200 && qBlue(middle) > 200
                           ? QStringLiteral("white")
                           : DominantColour(part));
    }
    return colours;
}

// An Exif orientation value, with the size and the order of quarters it must lead to.
struct OrientationCase {
    int orientation;
    QSize shown;          // for a stored picture of 160 x 120 and a screen of 400 x 400
    const char *quarters; // the quarters shown, top left to bottom right
};

// Runs the upright test once for each orientation value.
class JpegOrientation : public ::testing::TestWithParam<OrientationCase> {};

// Stores one picture with different orientation marks and checks that decoding applies the turn or
// mirroring, and fits the size after the turn and not before it.
TEST_P(JpegOrientation, IsShownUprightAtItsFittedSize) {
    // Stored: red, green over blue, white.
    const QByteArray stored = JpegOf(Quarters({160, 120}, QImage::Format_RGB32));
    // Exif data may be written in either byte order, "II" for little-endian and "MM" for
    // big-endian, and both must be understood.
    for (bool intel : {true, false}) {
        SCOPED_TRACE(intel ? "II" : "MM");
        QByteArray jpeg = WithOrientation(stored, GetParam().orientation, intel);
        // The buffer reads from the array without owning it, so the array is declared first and
        // outlives it.
        QBuffer device(&jpeg);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const QImage picture = DecodeFittedPicture(device, PictureFormat::Jpeg, {400, 400});
        // Values 5 to 8 swap the sides: 120 x 160 fits the 400 x 400 screen as 300 x 400, while
        // the others give 400 x 300.
        ASSERT_EQ(picture.size(), GetParam().shown);
        EXPECT_EQ(QuarterColours(picture).join(QLatin1Char(' ')), QString::fromLatin1(GetParam().quarters));
    }
}

// Value 6, for example, turns the stored picture a quarter clockwise: blue moves from the lower
// left to the upper left and red to the upper right, which reads "blue red white green". Value 9
// lies outside the defined 1 to 8 and is treated as upright.
INSTANTIATE_TEST_SUITE_P(Exif, JpegOrientation,
                         ::testing::Values(OrientationCase{1, {400, 300}, "red green blue white"},
                                           OrientationCase{2, {400, 300}, "green red white blue"},
                                           OrientationCase{3, {400, 300}, "white blue green red"},
                                           OrientationCase{4, {400, 300}, "blue white red green"},
                                           OrientationCase{5, {300, 400}, "red blue green white"},
                                           OrientationCase{6, {300, 400}, "blue red white green"},
                                           OrientationCase{7, {300, 400}, "white green blue red"},
                                           OrientationCase{8, {300, 400}, "green white red blue"},
                                           OrientationCase{9, {400, 300}, "red green blue white"}),
                         [](const ::testing::TestParamInfo<OrientationCase> &row) {
                             return "Orientation" + std::to_string(row.param.orientation);
                         });

// Damaged orientation data must neither be read past its end nor spoil the picture; it counts as
// 1, upright.
TEST(JpegOrientation, DamagedExifIsReadAsUpright) {
    const QByteArray exif =
        WithOrientation(JpegOf(Quarters({16, 16}, QImage::Format_RGB32)), 6, true).mid(6, 40);
    // Proves that the undamaged piece is understood. Otherwise the checks below, which expect 1,
    // could pass on data that never held an orientation.
    ASSERT_EQ(ExifOrientation(exif), 6);
    // Cuts the data at every shorter length, from nothing to one byte less than the whole, so the
    // end falls once inside or before every field.
    for (int cut = 0; cut < exif.size(); ++cut)
        EXPECT_EQ(ExifOrientation(exif.left(cut)), 1) << cut;
    QByteArray farDirectory = exif;
    // Overwrites the offset of the first directory, which follows the six-byte Exif mark and four
    // bytes of header. The new value is just below the largest 32-bit int, so adding a few bytes
    // to it in that type would overflow and could slip past a bounds check.
    qToLittleEndian<quint32>(0x7FFFFFF0, farDirectory.data() + 10);
    EXPECT_EQ(ExifOrientation(farDirectory), 1);
}

// JPEGs are read reduced while they are decoded, to the size they are shown at; plain, progressive
// and grey ones alike.
TEST(JpegPhoto, IsReadAtItsFittedSize) {
    // One large source serves every case, so only the encoding and the screen differ.
    const QImage quarters = Quarters({1600, 1200}, QImage::Format_RGB32);
    struct Case {
        const char *what;
        QByteArray jpeg;
        QSize screen, shown;
        const char *quarters;
    };
    // From a width of 1600 the shown widths ask for 1/8, 1/2, 9/10 and 9/5 of the size, so both
    // ratios that halving reaches and ratios that need further scaling are covered. The grey case
    // has no colour names and is judged by its shades.
    const Case cases[] = {
        {"reduced to an eighth", JpegOf(quarters), {200, 200}, {200, 150}, "red green blue white"},
        {"reduced to a half", JpegOf(quarters), {800, 600}, {800, 600}, "red green blue white"},
        {"reduced between", JpegOf(quarters), {1920, 1080}, {1440, 1080}, "red green blue white"},
        {"enlarged", JpegOf(quarters), {3840, 2160}, {2880, 2160}, "red green blue white"},
        {"progressive", JpegOf(quarters, true), {400, 400}, {400, 300}, "red green blue white"},
        {"grey",
         JpegOf(quarters.convertToFormat(QImage::Format_Grayscale8)),
         {400, 400},
         {400, 300},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // QBuffer needs an array it may change, and the case is const, so it works on a copy.
        QByteArray jpeg = c.jpeg;
        QBuffer device(&jpeg);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const QImage picture = DecodeFittedPicture(device, PictureFormat::Jpeg, c.screen);
        ASSERT_EQ(picture.size(), c.shown);
        // Grey JPEGs too must come out in the format the painting uses.
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        if (c.quarters) {
            EXPECT_EQ(QuarterColours(picture).join(QLatin1Char(' ')), QString::fromLatin1(c.quarters));
        } else { // grey: four shades, darkest where the blue was
            // The middles of the lower left and lower right quarters, blue and white in the
            // source.
            const QRgb blue = picture.pixel(100, 225), white = picture.pixel(300, 225);
            EXPECT_TRUE(qRed(blue) == qGreen(blue) && qGreen(blue) == qBlue(blue));
            EXPECT_LT(qRed(blue), 100);
            EXPECT_GT(qRed(white), 240);
        }
    }
}

// A JPEG whose picture data is cut off or damaged gives nothing rather than a patched picture.
TEST(JpegPhoto, DamagedOnesGiveNothing) {
    // Gradients in red and green, with noise in blue. The noise compresses badly, so the file is
    // long and the cuts below fall inside its picture data.
    QImage photo(640, 480, QImage::Format_RGB32);
    quint32 noise = 7;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            // A fixed start gives the same noise on every run. The unsigned product wraps by
            // definition, and only the top eight bits are used.
            noise = noise * 1664525u + 1013904223u;
            photo.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, int(noise >> 24)));
        }
    const QByteArray whole = JpegOf(photo);
    // Takes the bytes by value, because QBuffer needs an array it may change.
    auto decode = [](QByteArray bytes) {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        return DecodeFittedPicture(device, PictureFormat::Jpeg, {320, 240});
    };
    // The whole file must decode first, or the null results below would prove nothing about the
    // damage.
    ASSERT_EQ(decode(whole).size(), QSize(320, 240));
    QByteArray noEnd = whole;
    // Without its two-byte end marker the picture is still complete, so it must be shown; only
    // lost picture data counts as damage.
    noEnd.chop(2); // all its picture data, but not its end marker
    EXPECT_EQ(decode(noEnd).size(), QSize(320, 240));
    QByteArray corrupt = whole;
    // Overwrites 64 bytes in the middle and keeps the length, so the damage can't be noticed from
    // the file's size.
    for (qsizetype i = whole.size() / 2; i < whole.size() / 2 + 64; ++i)
        corrupt[i] = char(i * 37);
    // Cut at half, cut 100 bytes before the end, overwritten in the middle, and cut shortly after
    // FF DA, the marker that starts the picture data, so that hardly more than headers remain.
    for (const QByteArray &damaged : {whole.left(whole.size() / 2), whole.left(whole.size() - 100), corrupt,
                                      whole.left(whole.indexOf("\xFF\xDA") + 20)})
        EXPECT_TRUE(decode(damaged).isNull()) << damaged.size() << " of " << whole.size();
}

// A JPEG decoding ends soon after its time runs out (or it is stopped), between its rows.
TEST(JpegPhoto, DecodingEndsWhenItsTimeRunsOut) {
    // Uses a counter in place of a clock, so the result doesn't depend on the speed of the
    // machine.
    TempFolder temp;
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    WriteBytes(temp / QStringLiteral("slow.jpg"), JpegOf(photo));
    const QString folder = RealFolderPath(temp.Path());
    // Declared before the stop, whose clock refers to it, so it outlives the stop.
    int reads = 0;
    // Each look at the clock takes a millisecond; the limit is 40 of them.
    DecodeStop stop(40, nullptr, [&reads] { return qint64(++reads); });
    stop.Start();
    EXPECT_TRUE(DecodePictureInside(folder, QStringLiteral("slow.jpg"), {1600, 1200}, stop).isNull());
    // The picture has 1200 rows, so fewer than 100 looks at the clock show that decoding gave up
    // early and didn't run on after the limit.
    EXPECT_LT(reads, 100);
    // Without a limit the same file decodes in full, so the null picture above came from the time
    // and not from the file.
    DecodeStop never;
    EXPECT_EQ(DecodePictureInside(folder, QStringLiteral("slow.jpg"), {1600, 1200}, never).size(),
              QSize(1600, 1200));
}

// A PNG's transparent parts are shown over black, whatever colour its transparent pixels hold.
TEST(PngPicture, TransparencyIsShownOverBlack) {
    QImage image(200, 100, QImage::Format_ARGB32);
    // Transparent but white underneath: a reader that simply dropped the alpha would show white
    // here instead of black.
    image.fill(qRgba(255, 255, 255, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 128));
    TempFolder temp;
    const QString path = temp / QStringLiteral("drawing.PNG");
    ASSERT_TRUE(image.save(path, "PNG"));
    // The picture's own size, a reduction to 100 x 50 and an enlargement to 800 x 400, since
    // scaling must not bring the hidden white back either.
    for (QSize screen : {QSize(200, 100), QSize(100, 100), QSize(800, 400)}) {
        const QImage picture = DecodeFittedPicture(path, screen);
        ASSERT_EQ(picture.size(), FittedSize({200, 100}, screen));
        // The middles of the left and right halves, away from the border where scaling blends
        // them.
        const QRgb clear = picture.pixel(picture.width() / 4, picture.height() / 2);
        const QRgb half = picture.pixel(picture.width() * 3 / 4, picture.height() / 2);
        EXPECT_EQ(clear, qRgb(0, 0, 0)) << screen.width();
        // Red at alpha 128 over black gives 255 x 128 / 255 = 128; rounding may move it by up to
        // 2.
        EXPECT_NEAR(qRed(half), 128, 2) << screen.width();
        // Neither channel can be negative, so a sum of 0 means both are 0.
        EXPECT_EQ(qGreen(half) + qBlue(half), 0) << screen.width();
    }
}

// Every transition moves from the old frame to the new one: the start is the old picture, the end
// the new one, and half-way both (or their mix) are on screen.
class TransitionPainting : public ::testing::TestWithParam<int> {};

// Runs for every kind of change and four directions, with plain red and blue pictures, so a colour
// tells which picture a pixel came from.
TEST_P(TransitionPainting, GoesFromOldToNew) {
    const auto kind = TransitionKind(GetParam());
    const QSize frame(320, 200);
    // The old picture fills the frame, but the new one is 120 pixels narrower and leaves a border
    // of 60 at either side.
    QImage from(frame, QImage::Format_RGB32), to(QSize(200, 200), QImage::Format_RGB32);
    from.fill(Qt::red);
    to.fill(Qt::blue);
    QImage canvas(frame, QImage::Format_RGB32);
    auto paintAt = [&](double progress, int direction) {
        // Starts from a colour in neither picture, so what the change leaves unpainted doesn't
        // pass for one of them.
        canvas.fill(Qt::gray);
        QPainter painter(&canvas);
        PaintTransition(painter, frame, from, to, kind, direction, progress);
        painter.end();
        return canvas.copy();
    };
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        EXPECT_EQ(DominantColour(paintAt(0.0, direction)), QStringLiteral("red"));
        const QImage end = paintAt(1.0, direction);
        EXPECT_EQ(end.pixel(160, 100), qRgb(0, 0, 255));
        // Ten pixels in lies within the 60-pixel border, where the old red must have gone by the
        // end.
        EXPECT_EQ(end.pixel(10, 100), qRgb(0, 0, 0)) << "the new frame's border is black";
        const QImage half = paintAt(0.5, direction);
        int red = 0, blue = 0, mixed = 0;
        for (int y = 0; y < frame.height(); y += 4)
            for (int x = 0; x < frame.width(); x += 4) {
                const QRgb p = half.pixel(x, y);
                // Each comparison adds 0 or 1, so these are counts of sampled pixels.
                red += qRed(p) > 100 && qBlue(p) < 50; // the old picture, perhaps darkened
                blue += qBlue(p) > 100 && qRed(p) < 50;
                mixed += qRed(p) > 60 && qBlue(p) > 60;
            }
        // Changes that move or uncover show both pictures side by side, while those that fade show
        // a mix, about 127 of red and of blue; either proves that both take part.
        EXPECT_TRUE((red > 0 && blue > 0) || mixed > 0) << TransitionName(kind);
    }
}

// The last moment of every change is the still picture, pixel for pixel, even where the picture
// sits half a pixel off the frame's centre; so the end of a change never jumps.
TEST_P(TransitionPainting, EndsExactlyOnTheStillPicture) {
    // The frame's sides are odd and the new picture's even, so it can't be centred on whole
    // pixels: 321 - 200 leaves 121 to share between two sides.
    const auto kind = TransitionKind(GetParam());
    const QSize frame(321, 201);
    QImage from(QSize(268, 201), QImage::Format_RGB32), to(QSize(200, 150), QImage::Format_RGB32);
    from.fill(Qt::red);
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x)
            to.setPixel(x, y, qRgb(x, y, (x * y) & 255)); // detail that any resampling would change
    auto paint = [&](const std::function<void(QPainter &)> &draw) {
        QImage canvas(frame, QImage::Format_RGB32);
        canvas.fill(Qt::gray);
        QPainter painter(&canvas);
        draw(painter);
        return canvas;
    };
    // Painted once by the still painter, as the measure for every direction.
    const QImage still = paint([&](QPainter &painter) { PaintStill(painter, frame, to); });
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        EXPECT_EQ(paint([&](QPainter &painter) {
                      PaintTransition(painter, frame, from, to, kind, direction, 1.0);
                  }),
                  still);
        // Every pixel of the frame is painted, so nothing of an earlier frame shows through.
        for (double progress : {0.1, 0.37, 0.62, 0.8, 0.93, 0.99}) {
            const QImage near = paint([&](QPainter &painter) {
                PaintTransition(painter, frame, from, to, kind, direction, progress);
            });
            // Counts pixels that still have exactly the canvas's Qt::gray, 160, 160, 164. The new
            // picture can't hold that colour itself, as its green is the row number, at most 149.
            int gray = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    gray += near.pixel(x, y) == qRgb(160, 160, 164);
            EXPECT_EQ(gray, 0) << progress;
        }
    }
}

// The range leaves out its end, so it runs through every kind from 0 to the count less one, and a
// newly added kind is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Kinds, TransitionPainting, ::testing::Range(0, TransitionKindCount),
                         [](const ::testing::TestParamInfo<int> &row) {
                             // The kind's name becomes part of the test's name, so it must be
                             // unique and free of spaces and punctuation.
                             return std::string(TransitionName(TransitionKind(row.param)));
                         });

// A null old picture counts as black. The canvas starts grey, so the black found at progress 0
// must have been painted by the change.
TEST(TransitionPainting, FirstPictureComesInFromBlack) {
    const QSize frame(100, 100);
    QImage to(frame, QImage::Format_RGB32);
    to.fill(Qt::green);
    QImage canvas(frame, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    QPainter painter(&canvas);
    PaintTransition(painter, frame, QImage(), to, TransitionKind::Dissolve, 0, 0.0);
    painter.end();
    EXPECT_EQ(DominantColour(canvas), QStringLiteral("black"));
}

} // namespace
} // namespace zanto::test
