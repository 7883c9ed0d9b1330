#pragma once
// One budget for every picture decoder of the wizard and the engine: what a picture may cost in
// pixels, in metadata and in time. A picture is checked from its header before anything of it is
// decoded, so a small file that declares a huge picture (a "picture bomb") is refused at once; a
// decoding that runs past the time limit, or that its caller no longer wants, ends at its next read.
// Nothing here throws; the checks are safe on any thread.
#include "PictureFormat.h"

#include <QByteArray>
#include <QIODevice>
#include <QSize>

#include <atomic>
#include <functional>
#include <optional>

struct heif_context;

namespace zanto {

struct HeifLibrary;

// A picture decoded whole (PNG, GIF, TIFF, WebP, progressive JPEG...) may hold this many pixels;
// 128 MB at four bytes a pixel.
inline constexpr qint64 MaxPicturePixels = qint64(32) << 20;
// libheif decodes into planes of a byte and a half a pixel: a HEIC photo may hold this many (the
// 48-megapixel photos of phones among them).
inline constexpr qint64 MaxHeifPixels = qint64(64) << 20;
// A JPEG read scaled while it is decoded (sequential, all colours in each scan) needs memory only
// for the scaled picture, so it may declare more.
inline constexpr qint64 MaxScaledPicturePixels = qint64(1) << 30;
// The longest side libheif is allowed to declare.
inline constexpr int MaxHeifSide = 16384;
// A PNG's chunks other than its pixel data (text, profiles, metadata) may hold this much each.
inline constexpr qint64 MaxMetadataChunkBytes = qint64(16) << 20;
// Qt's image readers allocate at most this much for one picture (a whole picture of the budget), so
// no reader can allocate more, whatever its header says.
inline constexpr int PictureAllocationLimitMb = int((MaxPicturePixels * 4) >> 20);
// A picture that takes longer to decode is passed over as unreadable.
inline constexpr qint64 PictureTimeLimitMs = 10'000;

// Why a picture was not decoded.
enum class DecodeFailure {
    None,        // it was decoded
    OverBudget,  // it declares more pixels or metadata than the budget, or its decoder ran out of memory
    TooSlow,     // its decoding ran past the time limit
    Damaged,     // it is of a kind this program reads, but its content cannot be read (or is missing)
    NotAPicture, // it is no picture of any kind this program reads
    Stopped,     // its decoding was no longer wanted
};

// Sets the budget where it is program-wide (Qt's allocation limit for image readers). Called once
// at the start of each program, before any picture is read.
void ApplyPictureBudget();

// Ends a decoding from outside (Stop(), or an outer stop that says so) or when it has run longer
// than its time limit, counted from Start(). The decoding ends at its next read.
class DecodeStop {
public:
    // Milliseconds on a steady clock; tests pass one of their own.
    using Clock = std::function<qint64()>;
    explicit DecodeStop(qint64 timeLimitMs = -1, const DecodeStop *outer = nullptr, Clock clock = {});
    void Start();
    void Stop() { stopped_ = true; }
    bool IsStopped() const;
    // Whether the time limit, not a stop, has ended it.
    bool IsPastTimeLimit() const;

private:
    qint64 limitMs_;
    const DecodeStop *outer_;
    Clock clock_;
    std::atomic<bool> stopped_{false};
    std::atomic<qint64> deadlineMs_{-1};
};

// A picture's stored size as its header declares it, and whether its decoder can read it scaled.
struct PictureHeader {
    QSize size;
    bool scaledWhileDecoding = false;
};

// Reads the header of the picture on `device` (seekable, open for reading) as a picture of `format`
// and tells whether the picture fits the budget: its size in pixels, and for a PNG every chunk
// whole within the file and no metadata chunk larger than allowed. The device is left at its start.
// Nothing when the picture is out of budget, is not of that format or its size cannot be told
// (`failure`, when given, says which: OverBudget, or NotAPicture).
std::optional<PictureHeader> CheckPictureBudget(QIODevice &device, PictureFormat format,
                                                DecodeFailure *failure = nullptr);
// The same for the format that the device's content begins as.
std::optional<PictureHeader> CheckPictureBudget(QIODevice &device, DecodeFailure *failure = nullptr);

// Whether a picture of `size` fits the budget, when decoded by a decoder that holds at most
// `maxPixels` of it whole.
bool FitsPictureBudget(QSize size, qint64 maxPixels);

// Sets libheif's own limits on a context before a file is read into it.
void LimitHeifContext(const HeifLibrary &heif, heif_context *context);

// Bytes in memory as a seekable device whose reads fail once `stop` says so, so that any decoder
// reading from it ends at its next read.
class StoppableBuffer : public QIODevice {
public:
    StoppableBuffer(const QByteArray &bytes, const DecodeStop &stop);
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    const DecodeStop &stop_;
};

} // namespace zanto
