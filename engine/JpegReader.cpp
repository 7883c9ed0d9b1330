#include "JpegReader.h"

#include "PictureDecoder.h"
#include "PictureMemory.h"

#include <QTransform>
#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace zanto {

namespace {

// The most that libjpeg may hold for one picture besides the picture itself: a progressive JPEG
// of the picture budget keeps its coefficients whole (up to six bytes a pixel).
constexpr long MaxJpegWorkBytes = long(MaxPicturePixels * 8);
constexpr int InputChunkBytes = 64 * 1024;

// One decoding: libjpeg's state, where a failure jumps back to, and the input read from the device.
struct JpegSession {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf failed{};
    QIODevice *device = nullptr;
    bool ended = false;
    bool inPictureData = false;
    JOCTET buffer[InputChunkBytes]{};
    QImage rows; // the picture as decoded, in the file's own orientation
};

JpegSession &SessionOf(j_common_ptr info) {
    return *static_cast<JpegSession *>(info->client_data);
}

[[noreturn]] void Fail(j_common_ptr info) {
    std::longjmp(SessionOf(info).failed, 1);
}

// A warning that means picture data is missing or wrong fails the picture; the harmless ones (stray
// bytes between the segments before the picture data, an unknown revision or colour transform, a
// bad colour profile) do not. Picture data followed by stray bytes was read out of step.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
        if (SessionOf(info).inPictureData)
            Fail(info);
        return;
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
        return;
    default:
        Fail(info);
    }
}

void Quiet(j_common_ptr) {}

void StartSource(j_decompress_ptr) {}

boolean FillSource(j_decompress_ptr info) {
    JpegSession &session = SessionOf(reinterpret_cast<j_common_ptr>(info));
    qint64 n = session.device->read(reinterpret_cast<char *>(session.buffer), InputChunkBytes);
    if (n == 0 && !session.ended) {
        // The end of the file: an end marker stands in for the rest. Where picture data is still
        // missing, libjpeg warns of it, and the picture fails.
        session.ended = true;
        session.buffer[0] = 0xFF;
        session.buffer[1] = JPEG_EOI;
        n = 2;
    }
    if (n <= 0) // a read error, stopped, or nothing after all
        Fail(reinterpret_cast<j_common_ptr>(info));
    session.source.next_input_byte = session.buffer;
    session.source.bytes_in_buffer = size_t(n);
    return TRUE;
}

void SkipSource(j_decompress_ptr info, long count) {
    JpegSession &session = SessionOf(reinterpret_cast<j_common_ptr>(info));
    if (count <= 0)
        return;
    if (size_t(count) <= session.source.bytes_in_buffer) {
        session.source.next_input_byte += count;
        session.source.bytes_in_buffer -= size_t(count);
        return;
    }
    const qint64 beyond = qint64(count) - qint64(session.source.bytes_in_buffer);
    session.source.bytes_in_buffer = 0;
    if (!session.device->seek(session.device->pos() + beyond))
        Fail(reinterpret_cast<j_common_ptr>(info));
}

void EndSource(j_decompress_ptr) {}

// Reads the whole picture into session.rows at the smallest of libjpeg's reduced sizes that still
// covers `target` (given in the file's own orientation). Returns false for colours left to Qt.
// Every failure on the way jumps back to the caller's setjmp.
bool DecodeRows(JpegSession &session, QSize target, const DecodeStop &stop) {
    jpeg_decompress_struct &info = session.info;
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB)
        return false;
    info.out_color_space = JCS_EXT_BGRA; // QImage::Format_RGB32 in memory, alpha 255
    info.dct_method = JDCT_ISLOW;
    info.scale_denom = 8;
    for (info.scale_num = 1; info.scale_num < 8; ++info.scale_num) {
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= target.width() && int(info.output_height) >= target.height())
            break;
    }
    session.inPictureData = true;
    jpeg_start_decompress(&info);
    session.rows = NewPicture(QSize(int(info.output_width), int(info.output_height)));
    if (session.rows.isNull())
        Fail(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height) {
        if (stop.IsStopped())
            Fail(reinterpret_cast<j_common_ptr>(&info));
        JSAMPROW row = session.rows.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Reads on to the end marker (given where the file lacks it), so that picture data read out of
    // step shows as bytes left over.
    jpeg_finish_decompress(&info);
    return true;
}

// The EXIF segment among the markers libjpeg kept.
QByteArray ExifSegment(const jpeg_decompress_struct &info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return QByteArray(reinterpret_cast<const char *>(marker->data), int(marker->data_length));
    return {};
}

// Turns a picture stored in EXIF orientation `orientation` (2 to 8) upright: mirrored or flipped
// first where it says so, then turned clockwise.
QImage Upright(const QImage &stored, int orientation) {
    const bool mirror = orientation == 2 || orientation == 7;
    const bool flip = orientation == 4 || orientation == 5;
    const int turn = orientation == 3 ? 180 : orientation == 8 ? 270 : orientation >= 5 ? 90 : 0;
    const QImage image = mirror || flip ? stored.mirrored(mirror, flip) : stored;
    return turn == 0 ? image : image.transformed(QTransform().rotate(turn));
}

} // namespace

int ExifOrientation(const QByteArray &exif) {
    // "Exif\0\0", then a TIFF header (byte order, 42, offset of the first directory) and the first
    // directory: a count, then entries of 12 bytes (tag, type, count, value).
    constexpr int Tiff = 6;
    if (exif.size() < Tiff + 8 || !exif.startsWith(QByteArray("Exif\0\0", 6)))
        return 1;
    const auto *bytes = reinterpret_cast<const uchar *>(exif.constData());
    const bool little = bytes[Tiff] == 'I' && bytes[Tiff + 1] == 'I';
    if (!little && !(bytes[Tiff] == 'M' && bytes[Tiff + 1] == 'M'))
        return 1;
    auto u16 = [&](qint64 at) {
        return little ? qFromLittleEndian<quint16>(bytes + at) : qFromBigEndian<quint16>(bytes + at);
    };
    auto u32 = [&](qint64 at) {
        return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    if (u16(Tiff + 2) != 42)
        return 1;
    const qint64 directory = Tiff + qint64(u32(Tiff + 4));
    if (directory + 2 > exif.size())
        return 1;
    const int entries = u16(directory);
    for (int i = 0; i < entries; ++i) {
        const qint64 at = directory + 2 + qint64(i) * 12;
        if (at + 12 > exif.size())
            return 1;
        if (u16(at) == 0x0112 && u16(at + 2) == 3 && u32(at + 4) >= 1) {
            const int value = u16(at + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

std::optional<QImage> ReadFittedJpeg(QIODevice &device, QSize screen, const DecodeStop &stop) {
    auto session = std::make_unique<JpegSession>();
    session->device = &device;
    jpeg_decompress_struct &info = session->info;
    info.client_data = session.get();
    info.err = jpeg_std_error(&session->errors);
    session->errors.error_exit = Fail;
    session->errors.emit_message = OnMessage;
    session->errors.output_message = Quiet;
    session->source.init_source = StartSource;
    session->source.fill_input_buffer = FillSource;
    session->source.skip_input_data = SkipSource;
    session->source.resync_to_restart = jpeg_resync_to_restart;
    session->source.term_source = EndSource;

    // A failure in libjpeg lands here; no object with a destructor lives across a call into it.
    if (setjmp(session->failed)) {
        jpeg_destroy_decompress(&info);
        return QImage();
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = MaxJpegWorkBytes;
    info.src = &session->source;
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    const int orientation = ExifOrientation(ExifSegment(info));
    const bool turned = orientation >= 5;
    const QSize stored(int(info.image_width), int(info.image_height));
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize target = FittedSize(shown, screen);
    const QSize storedTarget = turned ? target.transposed() : target;
    if (target.isEmpty())
        Fail(reinterpret_cast<j_common_ptr>(&info));
    if (!DecodeRows(*session, storedTarget, stop)) {
        jpeg_destroy_decompress(&info);
        if (!device.seek(0))
            return QImage();
        return std::nullopt;
    }
    jpeg_destroy_decompress(&info);

    QImage image = std::move(session->rows);
    if (image.size() != storedTarget)
        image = image.scaled(storedTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return orientation == 1 ? image : Upright(image, orientation);
}

} // namespace zanto
