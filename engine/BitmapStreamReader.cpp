/*
 * Decodes an uncompressed BMP row by row and can shrink it on the way, so a reduced picture costs
 * one source row of memory plus the small result. Both constructors end in ReadHeader, which
 * stores size, depth, row order and palette, and whose answer becomes canStream_. ReadReduced
 * returns a null image unless that is true. It seeks to the pixel data on each call, then either
 * copies the rows at full size or averages sampled pixels into the target.
 */
#include "BitmapStreamReader.h"

#include "PictureDecoder.h"
#include "PictureMemory.h"
#include "ReadOnlyFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zanto {

namespace {

// Keeps the size arithmetic in range: even with a 16-bit depth not yet checked, a row is under
// 2^33 bytes and 2^20 rows stay under 2^53, well inside qint64.
constexpr int MaxSide = 1 << 20;

quint16 U16(const uchar *p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 U32(const uchar *p) {
    return qFromLittleEndian<quint32>(p);
}
qint32 S32(const uchar *p) {
    return qFromLittleEndian<qint32>(p);
}

} // namespace

BitmapStreamReader::BitmapStreamReader(const QString &path) {
    ReadOnlyFile opened = ReadOnlyFile::Open(path);
    if (!opened.IsOpen())
        return;
    auto file = std::make_unique<QFile>();
    // The descriptor stays with the QFile, which closes it.
    if (!file->open(opened.Handle(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return;
    // Given up only after QFile has taken the descriptor; otherwise both objects would own it.
    opened.Release();
    owned_ = std::move(file);
    file_ = owned_.get();
    canStream_ = ReadHeader();
}

// The device is borrowed, so it must outlive the reader. Its position is reset to 0 first, and a
// sequential device fails that seek and so cannot be streamed.
BitmapStreamReader::BitmapStreamReader(QIODevice &device) : file_(&device) {
    canStream_ = file_->isReadable() && file_->seek(0) && ReadHeader();
}

bool BitmapStreamReader::ReadHeader() {
    // Room for the 14-byte file header and a 40-byte info header. The first read takes 18 bytes,
    // just enough to include the info header's own size, which decides how much more to read.
    uchar head[14 + 40] = {};
    if (file_->read(reinterpret_cast<char *>(head), 18) != 18 || head[0] != 'B' || head[1] != 'M')
        return false;
    pixelOffset_ = U32(head + 10);
    const quint32 dibSize = U32(head + 14);
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    // The old 12-byte header has unsigned 16-bit sides and no compression or colour count, so both
    // stay 0 and the palette is taken as full.
    if (dibSize == 12) {
        if (file_->read(reinterpret_cast<char *>(head + 18), 8) != 8)
            return false;
        width_ = U16(head + 18);
        height_ = U16(head + 20);
        bitsPerPixel_ = U16(head + 24);
    } else if (dibSize >= 40 && dibSize <= 1024) {
        if (file_->read(reinterpret_cast<char *>(head + 18), 36) != 36)
            return false;
        width_ = S32(head + 18);
        const qint32 height = S32(head + 22);
        // A negative height marks rows stored from the top down. INT32_MIN has no positive
        // counterpart, so it becomes 0 and is rejected below.
        topDown_ = height < 0;
        height_ = height == INT32_MIN ? 0 : std::abs(height);
        bitsPerPixel_ = U16(head + 28);
        compression = U32(head + 30);
        colorsUsed = U32(head + 46);
    } else {
        return false;
    }
    if (compression != 0 || width_ <= 0 || height_ <= 0 || width_ > MaxSide || height_ > MaxSide)
        return false;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32
    // = 4 units, or 16 bytes.
    const qint64 rowBytes = ((qint64(width_) * bitsPerPixel_ + 31) / 32) * 4;
    if (rowBytes * height_ > MaxPictureBytes) {
        // Sets an over-large picture apart from one whose format is not handled; both return
        // false.
        refused_ = true;
        return false;
    }
    switch (bitsPerPixel_) {
    case 1:
    case 4:
    case 8:
        return ReadPalette(int(dibSize), dibSize == 12 ? 3 : 4, colorsUsed);
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// A colour count of 0, or one too big for the depth, means a full table. At 4 bits, 0 reads 16
// entries, while 10 reads 10 and leaves 6 black. The seek matters for headers longer than 40
// bytes, whose remainder was not read.
bool BitmapStreamReader::ReadPalette(int dibSize, int entryBytes, quint32 colorsUsed) {
    const int most = 1 << bitsPerPixel_;
    const int count = colorsUsed == 0 || colorsUsed > quint32(most) ? most : int(colorsUsed);
    if (!file_->seek(14 + dibSize))
        return false;
    const QByteArray bytes = file_->read(qint64(count) * entryBytes);
    if (bytes.size() != count * entryBytes)
        return false;
    // Filling all 2^bits entries keeps every index that PixelAt can mask out within the table.
    palette_.fill(qRgb(0, 0, 0), most); // indices past the table show black
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (int i = 0; i < count; ++i, p += entryBytes)
        palette_[i] = qRgb(p[2], p[1], p[0]);
    return true;
}

QRgb BitmapStreamReader::PixelAt(const uchar *row, int x) const {
    switch (bitsPerPixel_) {
    case 24:
        row += qsizetype(x) * 3;
        return qRgb(row[2], row[1], row[0]);
    case 32:
        row += qsizetype(x) * 4;
        return qRgb(row[2], row[1], row[0]);
    default: {
        const int bits = bitsPerPixel_;
        const int perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives byte 1 and shift 4,
        // the upper half; x = 3 gives shift 0, the lower half.
        const int shift = 8 - bits * (x % perByte + 1);
        return palette_[(row[x / perByte] >> shift) & ((1 << bits) - 1)];
    }
    }
}

QImage BitmapStreamReader::ReadReduced(QSize target) {
    if (!canStream_ || target.isEmpty() || target.width() > width_ || target.height() > height_)
        return {};
    const int tw = target.width();
    const int th = target.height();
    const qint64 rowBytes = ((qint64(width_) * bitsPerPixel_ + 31) / 32) * 4;
    if (file_->size() < pixelOffset_ + rowBytes * height_ || !file_->seek(pixelOffset_))
        return {}; // truncated

    QImage out = NewPicture(target);
    if (out.isNull())
        return {};
    if (target == Size())
        return ReadRows(out, rowBytes) ? out : QImage();
    // At most about four source rows and columns are averaged into a target pixel: enough for a
    // smooth result, and the work stays in proportion to the target size, not the file's.
    const int rowStep = std::max(1, height_ / (th * 4));
    // For example, 4000 columns into 100 give a step of 10, so 4 of each 40 columns are sampled.
    // As the target is no wider than the source, each target column gets at least one sample, and
    // the division in flush never meets a zero count.
    const int columnStep = std::max(1, width_ / (tw * 4));
    struct Sample {
        int x;
        int column;
    };
    std::vector<Sample> samples;
    std::vector<quint32> columnCount(tw, 0);
    for (int x = 0; x < width_; x += columnStep) {
        const int column = int(qint64(x) * tw / width_);
        samples.push_back({x, column});
        ++columnCount[column];
    }
    std::vector<quint64> sums(size_t(tw) * 3, 0);
    QByteArray row(rowBytes, Qt::Uninitialized);
    const auto *rowData = reinterpret_cast<const uchar *>(row.constData());
    int currentTarget = -1;
    quint32 rowsInTarget = 0;

    // Writes the averages of the finished target row and clears the sums for the next. It does
    // nothing before the first row, while currentTarget is -1.
    auto flush = [&]() {
        if (currentTarget < 0 || rowsInTarget == 0)
            return;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(currentTarget));
        for (int tx = 0; tx < tw; ++tx) {
            const quint64 n = quint64(columnCount[tx]) * rowsInTarget;
            line[tx] = qRgb(int(sums[tx * 3] / n), int(sums[tx * 3 + 1] / n), int(sums[tx * 3 + 2] / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsInTarget = 0;
    };

    for (int r = 0; r < height_; ++r) {
        // Sampling goes by picture row, not file row, so both storage orders pick the same rows.
        // Since y moves in one direction, the rows of one target row arrive together and a single
        // set of sums is enough.
        const int y = topDown_ ? r : height_ - 1 - r;
        if (y % rowStep != 0) {
            if (!file_->skip(rowBytes))
                return {};
            continue;
        }
        if (file_->read(row.data(), rowBytes) != rowBytes)
            return {};
        const int ty = int(qint64(y) * th / height_);
        if (ty != currentTarget) {
            // Must come before currentTarget changes, because flush writes to the row it names.
            flush();
            currentTarget = ty;
        }
        for (const Sample &sample : samples) {
            const QRgb pixel = PixelAt(rowData, sample.x);
            quint64 *sum = &sums[size_t(sample.column) * 3];
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
        }
        ++rowsInTarget;
    }
    // The last target row has no successor to trigger its flush.
    flush();
    return out;
}

// Expects the device at the pixel data and `out` at the full source size. A short read returns
// false, and ReadReduced then drops the partly filled picture.
bool BitmapStreamReader::ReadRows(QImage &out, qint64 rowBytes) {
    QByteArray row(rowBytes, Qt::Uninitialized);
    const auto *rowData = reinterpret_cast<const uchar *>(row.constData());
    for (int r = 0; r < height_; ++r) {
        if (file_->read(row.data(), rowBytes) != rowBytes)
            return false;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(topDown_ ? r : height_ - 1 - r));
        if (bitsPerPixel_ == 24 || bitsPerPixel_ == 32) {
            const int step = bitsPerPixel_ / 8;
            const uchar *p = rowData;
            // Gives the same colours as PixelAt without choosing by depth for each pixel. Bytes
            // are stored blue, green, red; a fourth byte is ignored and the alpha set to opaque.
            for (int x = 0; x < width_; ++x, p += step)
                line[x] = 0xff000000u | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | p[0];
        } else {
            for (int x = 0; x < width_; ++x)
                line[x] = PixelAt(rowData, x);
        }
    }
    return true;
}

} // namespace zanto
