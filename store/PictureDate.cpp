/*
 * Finds the date a photo was taken by locating the TIFF block inside its container and looking up
 * date tags there. ReadDateTaken loads the bytes, DateTakenIn picks a container walker from the
 * leading signature, and DateInTiff reads the block that the walker returns. The JPEG, PNG and
 * WebP walkers return views into the caller's bytes, so those bytes must outlive the lookup, while
 * the HEIF one returns its own copy. A failure on the way becomes an empty block or an empty
 * string, and an empty block fails the TIFF header check.
 */
#include "PictureDate.h"

#include "HeifLibrary.h"
#include "PictureConversion.h"
#include "ReadOnlyFile.h"

#include <QDateTime>
#include <QFile>

#include <memory>
#include <optional>

namespace zanto {

namespace {

// This tag sits in the first directory and points to a second one, where the original and
// digitized dates are looked up; DateTimeTag is read from the first directory itself.
constexpr quint16 ExifPointerTag = 0x8769;
constexpr quint16 DateTimeTag = 0x0132;
constexpr quint16 DateTimeOriginalTag = 0x9003;
constexpr quint16 DateTimeDigitizedTag = 0x9004;
constexpr quint16 AsciiType = 2;
constexpr quint16 LongType = 4;
constexpr int MaxIfdEntries = 1000;

// A TIFF block (the body of an EXIF segment) read with its own byte order; every read is checked.
class TiffBlock {
public:
    explicit TiffBlock(QByteArrayView bytes) : bytes_(bytes) {}

    // Must succeed before the other reads, because it sets the byte order they use. The order is
    // set before the 42 is checked: the bytes 2A 00 after "II" make 42 only when read low byte
    // first.
    bool ReadHeader(quint32 &firstIfd) {
        if (bytes_.size() < 8)
            return false;
        if (bytes_.startsWith("II"))
            little_ = true;
        else if (!bytes_.startsWith("MM"))
            return false;
        return U16(2) == std::optional<quint32>(42) && Read32(4, firstIfd);
    }

    // The single LONG value of `tag` in the IFD at `ifd` (a pointer to another IFD).
    std::optional<quint32> Long(quint32 ifd, quint16 tag) const {
        std::optional<quint32> found;
        VisitEntries(ifd, [&](quint16 entryTag, quint16 type, quint32 count, quint32 at) {
            // One LONG takes four bytes, so the value stands in the entry itself, 8 bytes in. If a
            // tag is repeated, the last match wins.
            if (entryTag == tag && type == LongType && count == 1)
                found = U32(at + 8);
        });
        return found;
    }

    // The ASCII value of `tag` in the IFD at `ifd`.
    QByteArray Ascii(quint32 ifd, quint16 tag) const {
        QByteArray found;
        VisitEntries(ifd, [&](quint16 entryTag, quint16 type, quint32 count, quint32 at) {
            // An EXIF date is 20 bytes with its closing zero, so 64 leaves room while keeping a
            // false count from causing a large copy.
            if (entryTag != tag || type != AsciiType || count == 0 || count > 64)
                return;
            quint32 valueAt = at + 8;
            // Values of up to four bytes stand in the entry; a longer one, such as a 20-byte date,
            // leaves its offset from the start of the block there instead.
            if (count > 4) {
                const std::optional<quint32> offset = U32(at + 8);
                if (!offset)
                    return;
                valueAt = *offset;
            }
            // Both numbers are widened before they are added, so that a huge offset does not wrap
            // round in 32 bits and pass the check.
            if (qsizetype(valueAt) + qsizetype(count) <= bytes_.size())
                found = bytes_.sliced(valueAt, count).toByteArray();
        });
        return found;
    }

private:
    // Calls `visit` with the tag, type, value count and position of each entry in the directory. A
    // directory whose count is unreadable or above MaxIfdEntries is skipped whole.
    template <typename Visit> void VisitEntries(quint32 ifd, Visit visit) const {
        const std::optional<quint32> count = U16(ifd);
        if (!count || *count > MaxIfdEntries)
            return;
        for (quint32 i = 0; i < *count; ++i) {
            // A two-byte count comes first, then entries of 12 bytes: with the directory at 8,
            // entry 0 is at 10 and entry 1 at 22.
            const quint32 at = ifd + 2 + 12 * i;
            const std::optional<quint32> tag = U16(at);
            const std::optional<quint32> type = U16(at + 2);
            const std::optional<quint32> values = U32(at + 4);
            // An entry cut off by the end of the block ends the walk; those before it have already
            // been visited.
            if (!tag || !type || !values || !U32(at + 8))
                return;
            visit(quint16(*tag), quint16(*type), *values, at);
        }
    }

    std::optional<quint32> U16(quint64 at) const {
        if (at + 2 > quint64(bytes_.size()))
            return std::nullopt;
        // The cast to quint8 comes first because a plain char may be signed, and a byte such as
        // 0x87 would otherwise spread its sign into the higher bits.
        const auto b = [&](quint64 i) { return quint32(quint8(bytes_[qsizetype(at + i)])); };
        return little_ ? b(0) | b(1) << 8 : b(0) << 8 | b(1);
    }
    std::optional<quint32> U32(quint64 at) const {
        if (at + 4 > quint64(bytes_.size()))
            return std::nullopt;
        const auto b = [&](quint64 i) { return quint32(quint8(bytes_[qsizetype(at + i)])); };
        return little_ ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                       : b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    }
    bool Read32(quint64 at, quint32 &out) const {
        const std::optional<quint32> value = U32(at);
        if (value)
            out = *value;
        return value.has_value();
    }

    QByteArrayView bytes_;
    bool little_ = false;
};

// "YYYY:MM:DD HH:MM:SS" as the date it names; empty for blanks, zeros or nonsense.
QString DateFromExif(const QByteArray &value) {
    // The first 19 characters are the date without its closing zero, which would not match the
    // pattern.
    const QDateTime date =
        QDateTime::fromString(QString::fromLatin1(value.left(19)), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString DateInTiff(QByteArrayView tiff) {
    TiffBlock block(tiff);
    quint32 ifd0 = 0;
    if (!block.ReadHeader(ifd0))
        return {};
    if (const std::optional<quint32> exif = block.Long(ifd0, ExifPointerTag)) {
        // A tag that is present but holds no valid date counts as absent, so the next one is
        // tried.
        for (const quint16 tag : {DateTimeOriginalTag, DateTimeDigitizedTag}) {
            const QString date = DateFromExif(block.Ascii(*exif, tag));
            if (!date.isEmpty())
                return date;
        }
    }
    return DateFromExif(block.Ascii(ifd0, DateTimeTag));
}

// Does no bounds check: the caller must make sure that four bytes exist from `at`.
quint32 BigEndian32(QByteArrayView bytes, qsizetype at) {
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
           quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
}

// The TIFF block of a JPEG's APP1 "Exif" segment.
QByteArrayView TiffInJpeg(QByteArrayView head) {
    qsizetype at = 2;
    while (at + 4 <= head.size() && quint8(head[at]) == 0xFF) {
        const quint8 marker = quint8(head[at + 1]);
        if (marker == 0xDA || marker == 0xD9)
            break; // the picture data starts: no more metadata
        // The length counts its own two bytes but not the marker: 16 means a body of 14 bytes and
        // the next marker 18 bytes on. Below 2 the body size would be negative.
        const qsizetype length = qsizetype(quint8(head[at + 2])) << 8 | quint8(head[at + 3]);
        if (length < 2 || at + 2 + length > head.size())
            break;
        const QByteArrayView body = head.sliced(at + 4, length - 2);
        // Other metadata, such as XMP, also uses APP1, so the prefix decides. The length 6 is
        // given because a plain literal would end at its first zero byte.
        if (marker == 0xE1 && body.startsWith(QByteArrayView("Exif\0\0", 6)))
            return body.sliced(6);
        at += 2 + length;
    }
    return {};
}

// The TIFF block of a PNG's "eXIf" chunk.
QByteArrayView TiffInPng(QByteArrayView head) {
    qsizetype at = 8;
    while (at + 8 <= head.size()) {
        const qsizetype length = BigEndian32(head, at);
        const QByteArrayView type = head.sliced(at + 4, 4);
        // The 12 bytes around the data are length, type and checksum. A chunk reaching past the
        // head ends the search, as does the start of the image data.
        if (length < 0 || at + 12 + length > head.size() || type == "IDAT")
            break;
        if (type == "eXIf")
            return head.sliced(at + 8, length);
        at += 12 + length;
    }
    return {};
}

// The TIFF block of a WebP's "EXIF" chunk (some writers keep the "Exif" prefix of JPEG).
QByteArrayView TiffInWebp(QByteArrayView head) {
    qsizetype at = 12;
    while (at + 8 <= head.size()) {
        const QByteArrayView type = head.sliced(at, 4);
        const qsizetype length = qsizetype(quint8(head[at + 4])) | qsizetype(quint8(head[at + 5])) << 8 |
                                 qsizetype(quint8(head[at + 6])) << 16 |
                                 qsizetype(quint8(head[at + 7])) << 24;
        if (at + 8 + length > head.size())
            break;
        QByteArrayView body = head.sliced(at + 8, length);
        if (type == "EXIF")
            return body.startsWith(QByteArrayView("Exif\0\0", 6)) ? body.sliced(6) : body;
        // RIFF chunks are padded to an even size, and the length leaves the padding out: a length
        // of 5 moves on by 14.
        at += 8 + length + (length & 1);
    }
    return {};
}

// Looks only at the box type, not at the brand after it, so libheif decides whether the file is
// one it can read.
bool IsHeif(QByteArrayView bytes) {
    return bytes.size() >= 12 && bytes.sliced(4, 4) == "ftyp";
}

// The TIFF block of a HEIF file's (a HEIC photo's) primary picture: its first "Exif" metadata block,
// as libheif gives it, begins with the offset of the TIFF header after those four bytes.
QByteArray TiffInHeif(const QByteArray &file) {
    const HeifLibrary *heif = Heif();
    if (heif == nullptr)
        return {};
    // libheif reads `file` in place, so the bytes must outlive this context. The image handle is
    // declared later and is therefore released before it.
    std::unique_ptr<heif_context, decltype(heif->context_free)> context(heif->context_alloc(),
                                                                        heif->context_free);
    if (!context || heif->context_read_from_memory_without_copy(context.get(), file.constData(),
                                                                size_t(file.size()), nullptr)
                            .code != heif_error_Ok)
        return {};
    heif_image_handle *rawHandle = nullptr;
    if (heif->context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(heif->image_handle_release)> handle(
        rawHandle, heif->image_handle_release);
    heif_item_id id = 0;
    if (heif->image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &id, 1) != 1)
        return {};
    const size_t size = heif->image_handle_get_metadata_size(handle.get(), id);
    if (size < 4 || size > size_t(PictureDateHeadBytes))
        return {};
    QByteArray exif(qsizetype(size), Qt::Uninitialized);
    if (heif->image_handle_get_metadata(handle.get(), id, exif.data()).code != heif_error_Ok)
        return {};
    const quint32 offset = BigEndian32(exif, 0);
    // The subtraction cannot wrap, as the size is at least 4. With an offset of 6, which skips an
    // "Exif" prefix and two zeros, the TIFF header starts at byte 10.
    if (offset > quint32(exif.size() - 4))
        return {};
    return exif.sliced(4 + offset);
}

} // namespace

QString DateTakenIn(const QByteArray &head) {
    const QByteArrayView bytes(head);
    // The temporary array lives until DateInTiff returns, so the view made of it stays valid
    // throughout the call.
    if (IsHeif(bytes))
        return DateInTiff(TiffInHeif(head));
    if (bytes.startsWith("\xFF\xD8"))
        return DateInTiff(TiffInJpeg(bytes));
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return DateInTiff(TiffInPng(bytes));
    if (bytes.startsWith("RIFF") && bytes.size() >= 12 && bytes.sliced(8, 4) == "WEBP")
        return DateInTiff(TiffInWebp(bytes));
    // A TIFF file is itself the block, so its offsets count from the start of the file.
    if (bytes.startsWith("II*") || bytes.startsWith(QByteArrayView("MM\0*", 4)))
        return DateInTiff(bytes);
    return {};
}

QString ReadDateTaken(const QString &path) {
    ReadOnlyFile opened = ReadOnlyFile::Open(path);
    if (!opened.IsOpen())
        return {};
    QFile file;
    if (!file.open(opened.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    // A HEIC photo keeps its EXIF block where its metadata items say, often after the picture: it
    // is read whole, as its conversion reads it.
    QByteArray head = file.read(PictureDateHeadBytes);
    // The second read goes on where the first stopped, so the bytes join up. A file above the
    // limit is left with its head alone.
    if (IsHeif(head) && file.size() <= PictureFileLimit)
        head += file.read(PictureFileLimit - head.size());
    return DateTakenIn(head);
}

} // namespace zanto
