// The fast reader of plain 24-bit bitmaps gives what Qt's own reader gives, and leaves every other
// or damaged file to it.
#include "PlainBitmap.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace zanto::test {
namespace {

// A picture whose every pixel differs in all three colours from its neighbours.
QImage Pattern(int width, int height) {
    // RGB32 is also the format asked of the fast reader, so its result can be compared with this
    // picture directly. The factors make neighbours differ: pixel (1,0) is (37, 5, 113) and pixel
    // (0,1) is (11, 71, 3).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * 113 + y * 3) & 0xFF));
    return image;
}

// A failed write is reported with EXPECT because ASSERT cannot be used in a function that returns
// a value.
QByteArray BitmapFile(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(image));
    return bytes;
}

// Taken by value because QBuffer needs an array it may modify.
QImage QtDecode(QByteArray bytes) {
    QBuffer buffer(&bytes);
    return QImageReader(&buffer, "bmp").read();
}

// Overwrites four bytes in place, lowest byte first as bitmap headers store numbers: 0x7FFFFFFF
// becomes FF FF FF 7F. The array must reach at least to at + 3.
void Put32(QByteArray &bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The same file with its rows stored top first (a negative height).
QByteArray TopFirst(const QByteArray &bottomFirst, int width, int height) {
    // Rows are read from the untouched original, so a row already replaced is never copied back.
    QByteArray bytes = bottomFirst;
    const int pixelsAt = int(quint8(bytes[10]) | quint8(bytes[11]) << 8);
    // Rows are padded to a multiple of four bytes: width 5 gives (15 + 3) & ~3 = 16, width 4 stays
    // at 12.
    const int rowBytes = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
        bytes.replace(pixelsAt + y * rowBytes, rowBytes,
                      bottomFirst.mid(pixelsAt + (height - 1 - y) * rowBytes, rowBytes));
    // Byte 22 holds the signed height; -3 is stored as 0xFFFFFFFD.
    Put32(bytes, 22, quint32(-height));
    return bytes;
}

TEST(PlainBitmapTest, ReadsAsQtDoesWhateverTheRowPaddingAndRowOrder) {
    // Widths 1 to 4 cover every amount of padding at the end of a row.
    for (int width : {1, 2, 3, 4, 5, 640}) {
        for (int height : {1, 3, 480}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const QImage original = Pattern(width, height);
            const QByteArray file = BitmapFile(original);
            // Byte 28 holds the bits per pixel. With another depth the comparisons below would not
            // test the fast reader, so the test stops here.
            ASSERT_EQ(quint8(file[28]), 24) << "Qt wrote no 24-bit bitmap";
            const QImage plain = DecodePlainBitmap(file);
            EXPECT_EQ(plain.format(), QImage::Format_RGB32);
            EXPECT_EQ(plain, QtDecode(file));
            EXPECT_EQ(plain, original);
            EXPECT_EQ(DecodePlainBitmap(TopFirst(file, width, height)), original);
        }
    }
}

TEST(PlainBitmapTest, LeavesOtherAndDamagedFilesToQt) {
    // Rows take 16 bytes here, so the pixels fill 64 bytes after the 54 bytes of headers.
    const QByteArray good = BitmapFile(Pattern(5, 4));
    ASSERT_FALSE(DecodePlainBitmap(good).isNull());
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Starts from the good file on each call, so a case differs from it in one header field.
    auto changed = [&good](int at, quint32 value) {
        QByteArray bytes = good;
        Put32(bytes, at, value);
        return bytes;
    };
    QByteArray eightBit = good;
    eightBit[28] = 8;
    QByteArray thirtyTwoBit = good;
    thirtyTwoBit[28] = 32;
    // The fields changed are the pixel offset (10), header size (14), width (18), height (22) and
    // compression (30). Height 0x7FFFFFFF would need about 34 GB of rows, and 0x80000000 is the
    // one negative 32-bit height whose sign cannot be turned.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"no bitmap", QByteArray(good).replace(0, 2, "PK")},
        {"a row short", good.left(good.size() - 20)},
        {"a byte short", good.left(good.size() - 1)},
        {"headers only", good.left(54)},
        {"compressed", changed(30, 1)},
        {"8 bits a pixel", eightBit},
        {"32 bits a pixel", thirtyTwoBit},
        {"no width", changed(18, 0)},
        {"negative width", changed(18, quint32(-5))},
        {"no height", changed(22, 0)},
        {"picture bomb", changed(22, 0x7FFFFFFF)},
        {"smallest height", changed(22, 0x80000000)},
        {"pixels after the end", changed(10, quint32(good.size() + 1))},
        {"pixels inside the headers", changed(10, 20)},
        {"short information header", changed(14, 12)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(DecodePlainBitmap(c.bytes).isNull()) << c.what;
}

} // namespace
} // namespace zanto::test
