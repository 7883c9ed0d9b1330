// The date a photo was taken, from EXIF blocks made here in JPEG, PNG, WebP, TIFF and HEIC files.
#include "PictureDate.h"

#include "StoreFixture.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <libheif/heif.h>

#include <memory>

namespace zanto::test {
namespace {

// A TIFF block in either byte order: IFD0 with "DateTime" and a pointer to an EXIF IFD holding
// "DateTimeOriginal"; an empty text leaves its entry out.
QByteArray Tiff(bool little, const QByteArray &dateTime, const QByteArray &original) {
    QByteArray out;
    const auto u16 = [&](quint16 v) {
        char b[2];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        out.append(b, 2);
    };
    const auto u32 = [&](quint32 v) {
        char b[4];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        out.append(b, 4);
    };
    out.append(little ? "II" : "MM");
    u16(42);
    u32(8);
    // IFD0 at 8: up to two entries, then the next-IFD link; its values follow at 8 + 2 + 2*12 + 4 = 38.
    const quint32 values = 38;
    const quint32 exifIfd = values + 20;
    const quint32 originalAt = exifIfd + 2 + 12 + 4;
    u16(2);
    u16(dateTime.isEmpty() ? 0x0100 : 0x0132); // an unrelated tag when there is no date
    u16(2);
    u32(20);
    u32(values);
    u16(0x8769);
    u16(4);
    u32(1);
    u32(original.isEmpty() ? 0xFFFFFF00u : exifIfd); // a pointer past the end when there is none
    u32(0);
    out.append(dateTime.leftJustified(19, ' ', true)).append('\0');
    u16(1);
    u16(0x9003);
    u16(2);
    u32(20);
    u32(originalAt);
    u32(0);
    out.append(original.leftJustified(19, ' ', true)).append('\0');
    return out;
}

QByteArray Encoded(const char *format) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray JpegWith(const QByteArray &tiff) {
    QByteArray jpeg = Encoded("JPG");
    QByteArray segment("\xFF\xE1", 2);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    char length[2];
    qToBigEndian(quint16(body.size() + 2), length);
    segment.append(length, 2).append(body);
    return jpeg.insert(2, segment);
}

QByteArray PngWith(const QByteArray &tiff) {
    QByteArray png = Encoded("PNG");
    char length[4];
    qToBigEndian(quint32(tiff.size()), length);
    // After the signature (8) and the header chunk (8 + 13 + 4); the checksum is not checked.
    return png.insert(33, QByteArray(length, 4) + "eXIf" + tiff + QByteArray(4, '\0'));
}

QByteArray WebpWith(const QByteArray &tiff) {
    QByteArray webp("RIFF\0\0\0\0WEBPVP8X", 16);
    char length[4];
    qToLittleEndian(quint32(10), length);
    webp.append(length, 4).append(QByteArray(10, '\0'));
    qToLittleEndian(quint32(tiff.size()), length);
    webp.append("EXIF").append(length, 4).append(tiff);
    return webp;
}

// A small HEIC photo made with libheif's HEVC encoder, with `tiff` as its EXIF metadata block (none
// when empty); empty when this libheif has no encoder.
QByteArray HeicWith(const QByteArray &tiff) {
    heif_init(nullptr);
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    heif_image *rawImage = nullptr;
    if (heif_image_create(64, 64, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, &heif_image_release);
    heif_image_add_plane(image.get(), heif_channel_interleaved, 64, 64, 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    std::fill(plane, plane + stride * 64, uint8_t(90));
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                        &heif_context_free);
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder, &heif_encoder_release);
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, &rawHandle).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, &heif_image_handle_release);
    if (!tiff.isEmpty() &&
        heif_context_add_exif_metadata(context.get(), handle.get(), tiff.constData(), int(tiff.size()))
                .code != heif_error_Ok)
        return {};
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context *, const void *data, size_t size, void *target) {
        static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}

class PictureDateTest : public StoreFixture {};

// Phones keep the date in the HEIC's own EXIF metadata item; a photo without one has no date.
TEST_F(PictureDateTest, HeicPhotosGiveTheirDateFromTheirExifItem) {
    const QByteArray heic = HeicWith(Tiff(false, "2001:02:03 04:05:06", "2023:08:14 17:45:09"));
    if (heic.isEmpty())
        GTEST_SKIP() << "libheif has no HEVC encoder here";
    WriteBytes(root / QStringLiteral("IMG_0001.HEIC"), heic);
    EXPECT_EQ(ReadDateTaken(root / QStringLiteral("IMG_0001.HEIC")), QStringLiteral("2023-08-14 17:45:09"));
    EXPECT_EQ(DateTakenIn(HeicWith(Tiff(true, "2001:02:03 04:05:06", {}))),
              QStringLiteral("2001-02-03 04:05:06"));
    EXPECT_EQ(DateTakenIn(HeicWith({})), QString());
    // Cut before its end, libheif finds no metadata it can trust.
    EXPECT_EQ(DateTakenIn(heic.left(heic.size() / 2)), QString());
}

TEST_F(PictureDateTest, TheOriginalDateComesFirstInEveryKindOfFile) {
    const QByteArray both = Tiff(true, "2001:02:03 04:05:06", "2019:12:31 23:59:58");
    const QByteArray bigEndian = Tiff(false, "2001:02:03 04:05:06", "2020:07:08 09:10:11");
    const std::pair<const char *, QByteArray> files[] = {
        {"a.jpg", JpegWith(both)}, {"b.png", PngWith(both)}, {"c.webp", WebpWith(both)}, {"d.tif", both}};
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        WriteBytes(root / QString::fromLatin1(name), bytes);
        EXPECT_EQ(ReadDateTaken(root / QString::fromLatin1(name)), QStringLiteral("2019-12-31 23:59:58"));
    }
    EXPECT_EQ(DateTakenIn(JpegWith(bigEndian)), QStringLiteral("2020-07-08 09:10:11"));
    // Without an original date, the date the camera wrote the file.
    EXPECT_EQ(DateTakenIn(JpegWith(Tiff(true, "2001:02:03 04:05:06", {}))),
              QStringLiteral("2001-02-03 04:05:06"));
}

TEST_F(PictureDateTest, NoDateFromPhotosWithoutOneOrWithBrokenData) {
    const QByteArray good = JpegWith(Tiff(true, {}, "2019:12:31 23:59:58"));
    const std::pair<const char *, QByteArray> cases[] = {
        {"a photo without EXIF", Encoded("JPG")},
        {"a bitmap", Encoded("BMP")},
        {"no date in the block", JpegWith(Tiff(true, {}, {}))},
        {"a date of zeros", JpegWith(Tiff(true, {}, "0000:00:00 00:00:00"))},
        {"a date of blanks", JpegWith(Tiff(true, "                   ", {}))},
        {"cut in the block", good.left(good.indexOf("Exif") + 40)},
        {"empty", {}},
        {"only the start of a JPEG", QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6)},
    };
    for (const auto &[what, bytes] : cases)
        EXPECT_EQ(DateTakenIn(bytes), QString()) << what;
    EXPECT_EQ(ReadDateTaken(root / QStringLiteral("missing.jpg")), QString());
    EXPECT_EQ(ReadDateTaken(Root()), QString()) << "a folder";
}

} // namespace
} // namespace zanto::test
