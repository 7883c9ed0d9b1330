#include "PictureBudget.h"

#include <QImageReader>
#include <QtEndian>

#include "HeifHeader.h"
#include "HeifLibrary.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zanto {

namespace {

qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// More segments than any real JPEG holds before its first scan.
constexpr int MaxJpegSegments = 65536;
// Sequential Huffman-coded JPEG spends at least two bits on each block of 8 x 8 pixels of a colour,
// about 1400 pixels a byte at most: a file that declares far more pixels than its bytes can hold is
// a lie, however cheaply it could be read scaled.
constexpr qint64 MaxJpegPixelsPerByte = 4096;

bool ReadExactly(QIODevice &device, uchar *into, qint64 count) {
    return device.read(reinterpret_cast<char *>(into), count) == count;
}

// Every chunk of a PNG lies whole within the file, and no chunk but pixel data is larger than the
// metadata limit. A chunk that declares more than the file holds could never be read anyway, but
// the PNG decoder would first allocate what it declares.
bool PngChunksFit(QIODevice &device) {
    const qint64 size = device.size();
    qint64 at = 8;
    while (at < size) {
        uchar head[8];
        if (!device.seek(at) || !ReadExactly(device, head, 8))
            return false;
        const quint32 length = qFromBigEndian<quint32>(head);
        const bool pixels = std::memcmp(head + 4, "IDAT", 4) == 0;
        if (length > 0x7FFFFFFFu || at + 12 + qint64(length) > size ||
            (!pixels && qint64(length) > MaxMetadataChunkBytes))
            return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return true;
        at += 12 + qint64(length);
    }
    return true;
}

// The frame header of a JPEG: its size, and whether it is read scaled while it is decoded. Only a
// sequential JPEG whose first scan holds every colour is; a progressive one, or one whose colours
// come in separate scans, is held whole in the decoder until its last scan.
std::optional<PictureHeader> JpegHeader(QIODevice &device, bool &overBudget) {
    qint64 at = 2;
    std::optional<PictureHeader> header;
    int frameKind = -1;
    int frameColours = 0;
    for (int segment = 0; segment < MaxJpegSegments; ++segment) {
        uchar marker[4];
        if (!device.seek(at) || !ReadExactly(device, marker, 2) || marker[0] != 0xFF)
            return std::nullopt;
        ++at;
        if (marker[1] == 0xFF) // fill byte
            continue;
        ++at;
        const int kind = marker[1];
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7))
            continue;
        if (kind == 0xD9 || !ReadExactly(device, marker + 2, 2))
            return std::nullopt;
        const int length = qFromBigEndian<quint16>(marker + 2);
        if (length < 2)
            return std::nullopt;
        const bool frame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (frame && !header) {
            uchar sof[6];
            if (length < 8 || !ReadExactly(device, sof, 6))
                return std::nullopt;
            const int height = qFromBigEndian<quint16>(sof + 1);
            const int width = qFromBigEndian<quint16>(sof + 3);
            if (width == 0 || height == 0)
                return std::nullopt;
            header = PictureHeader{QSize(width, height), false};
            frameKind = kind;
            frameColours = sof[5];
        } else if (kind == 0xDA) {
            uchar colours = 0;
            if (!header || !ReadExactly(device, &colours, 1))
                return std::nullopt;
            header->scaledWhileDecoding = (frameKind == 0xC0 || frameKind == 0xC1) && colours == frameColours;
            if (header->scaledWhileDecoding &&
                qint64(header->size.width()) * header->size.height() > device.size() * MaxJpegPixelsPerByte) {
                overBudget = true;
                return std::nullopt;
            }
            return header;
        }
        at += length;
    }
    return std::nullopt;
}

// The extent of a GIF as its decoder takes it: its screen, grown to hold its first frame where
// that frame reaches beyond it (the decoder works through the frame's whole declared area).
std::optional<QSize> GifExtent(QIODevice &device) {
    uchar head[13];
    if (!device.seek(0) || !ReadExactly(device, head, 13))
        return std::nullopt;
    QSize extent(qFromLittleEndian<quint16>(head + 6), qFromLittleEndian<quint16>(head + 8));
    qint64 at = 13 + ((head[10] & 0x80) ? 3 * (2 << (head[10] & 7)) : 0);
    for (;;) {
        uchar block[9];
        if (!device.seek(at) || !ReadExactly(device, block, 1))
            return extent; // no frame: the screen is all there is
        if (block[0] == 0x2C) {
            if (!ReadExactly(device, block + 1, 8))
                return extent;
            const int left = qFromLittleEndian<quint16>(block + 1);
            const int top = qFromLittleEndian<quint16>(block + 3);
            return extent.expandedTo(QSize(left + qFromLittleEndian<quint16>(block + 5),
                                           top + qFromLittleEndian<quint16>(block + 7)));
        }
        if (block[0] != 0x21)
            return extent;
        // An extension: its label, then sub-blocks of a length byte each, up to an empty one.
        at += 2;
        for (uchar length = 1; length != 0; at += 1 + length) {
            if (!device.seek(at) || !ReadExactly(device, &length, 1))
                return extent;
        }
    }
}

} // namespace

void ApplyPictureBudget() {
    QImageReader::setAllocationLimit(PictureAllocationLimitMb);
}

DecodeStop::DecodeStop(qint64 timeLimitMs, const DecodeStop *outer, Clock clock)
    : limitMs_(timeLimitMs), outer_(outer), clock_(clock ? std::move(clock) : Clock(SteadyMs)) {}

void DecodeStop::Start() {
    if (limitMs_ >= 0)
        deadlineMs_ = clock_() + limitMs_;
}

bool DecodeStop::IsStopped() const {
    if (stopped_ || (outer_ && outer_->IsStopped()))
        return true;
    const qint64 deadline = deadlineMs_;
    return deadline >= 0 && clock_() >= deadline;
}

bool FitsPictureBudget(QSize size, qint64 maxPixels) {
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= maxPixels;
}

bool DecodeStop::IsPastTimeLimit() const {
    const qint64 deadline = deadlineMs_;
    return (deadline >= 0 && clock_() >= deadline) || (outer_ && outer_->IsPastTimeLimit());
}

namespace {

// The size a bitmap's own header declares: the Windows one (40 bytes or more) or the older OS/2 one.
std::optional<QSize> BitmapSize(QIODevice &device) {
    uchar head[26];
    if (!device.seek(0) || !ReadExactly(device, head, 26) || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const quint32 infoSize = qFromLittleEndian<quint32>(head + 14);
    if (infoSize == 12)
        return QSize(qFromLittleEndian<quint16>(head + 18), qFromLittleEndian<quint16>(head + 20));
    if (infoSize < 40)
        return std::nullopt;
    const qint64 width = qFromLittleEndian<qint32>(head + 18);
    const qint64 height = qFromLittleEndian<qint32>(head + 22);
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return std::nullopt;
    return QSize(int(width), int(std::abs(height)));
}

// The size a PNG's own header declares, once every chunk is found whole within the file.
std::optional<QSize> PngSize(QIODevice &device) {
    uchar head[24];
    if (!device.seek(0) || !ReadExactly(device, head, 24) || std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const quint32 width = qFromBigEndian<quint32>(head + 16);
    const quint32 height = qFromBigEndian<quint32>(head + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    return QSize(int(width), int(height));
}

// The size Qt's reader of that format names, that reader alone asked.
std::optional<QSize> QtReaderSize(QIODevice &device, PictureFormat format) {
    if (!device.seek(0))
        return std::nullopt;
    QImageReader reader(&device, QtFormatName(format));
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    return size;
}

std::optional<PictureHeader> ReadPictureHeader(QIODevice &device, PictureFormat format, bool &overBudget) {
    switch (format) {
    case PictureFormat::Jpeg: {
        if (device.peek(2) != QByteArrayLiteral("\xFF\xD8"))
            return std::nullopt;
        return JpegHeader(device, overBudget);
    }
    case PictureFormat::Png: {
        const std::optional<QSize> size = PngSize(device);
        if (!size)
            return std::nullopt;
        if (!PngChunksFit(device)) {
            overBudget = true;
            return std::nullopt;
        }
        return PictureHeader{*size, false};
    }
    case PictureFormat::Bitmap: {
        const std::optional<QSize> size = BitmapSize(device);
        return size ? std::optional<PictureHeader>(PictureHeader{*size, false}) : std::nullopt;
    }
    case PictureFormat::Gif: {
        // A GIF is drawn on its whole screen, which can be far larger than the first frame Qt names.
        const std::optional<QSize> size = QtReaderSize(device, format);
        const std::optional<QSize> extent = size ? GifExtent(device) : std::nullopt;
        if (!extent)
            return std::nullopt;
        return PictureHeader{size->expandedTo(*extent), false};
    }
    case PictureFormat::Webp:
    case PictureFormat::Tiff: {
        const std::optional<QSize> size = QtReaderSize(device, format);
        return size ? std::optional<PictureHeader>(PictureHeader{*size, false}) : std::nullopt;
    }
    case PictureFormat::Heif: {
        if (!device.seek(0))
            return std::nullopt;
        const std::optional<QSize> size = HeifPrimarySize(device.readAll());
        return size ? std::optional<PictureHeader>(PictureHeader{*size, false}) : std::nullopt;
    }
    }
    return std::nullopt;
}

qint64 MaxPixelsOf(PictureFormat format, const PictureHeader &header) {
    if (format == PictureFormat::Heif)
        return MaxHeifPixels;
    return header.scaledWhileDecoding ? MaxScaledPicturePixels : MaxPicturePixels;
}

} // namespace

std::optional<PictureHeader> CheckPictureBudget(QIODevice &device, PictureFormat format,
                                                DecodeFailure *failure) {
    DecodeFailure found = DecodeFailure::NotAPicture;
    std::optional<PictureHeader> header;
    if (device.isReadable() && !device.isSequential() && device.seek(0)) {
        bool overBudget = false;
        header = ReadPictureHeader(device, format, overBudget);
        if (!device.seek(0))
            header.reset();
        if (header && !FitsPictureBudget(header->size, MaxPixelsOf(format, *header))) {
            header.reset();
            overBudget = true;
        }
        if (!header && overBudget)
            found = DecodeFailure::OverBudget;
    }
    if (failure != nullptr)
        *failure = header ? DecodeFailure::None : found;
    return header;
}

std::optional<PictureHeader> CheckPictureBudget(QIODevice &device, DecodeFailure *failure) {
    const std::optional<PictureFormat> format =
        device.isReadable() && !device.isSequential() && device.seek(0)
            ? FormatOfContent(device.peek(FormatSignatureBytes))
            : std::nullopt;
    if (!format) {
        if (failure != nullptr)
            *failure = DecodeFailure::NotAPicture;
        return std::nullopt;
    }
    return CheckPictureBudget(device, *format, failure);
}

void LimitHeifContext(const HeifLibrary &heif, heif_context *context) {
    heif.context_set_maximum_image_size_limit(context, MaxHeifSide);
}

StoppableBuffer::StoppableBuffer(const QByteArray &bytes, const DecodeStop &stop)
    : bytes_(bytes), stop_(stop) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 StoppableBuffer::readData(char *data, qint64 maxSize) {
    if (stop_.IsStopped())
        return -1;
    const qint64 count = std::min(maxSize, bytes_.size() - pos());
    if (count <= 0)
        return 0;
    std::memcpy(data, bytes_.constData() + pos(), size_t(count));
    return count;
}

} // namespace zanto
