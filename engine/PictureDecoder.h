#pragma once
// Reads one picture file at the size it will be shown: scaled smoothly to fit a screen, keeping its
// proportions. A bitmap larger than the screen is reduced while it is read, row by row, so a huge
// file never needs memory for its full size. Any failure (missing, unreadable, truncated, not a
// picture, not a regular file, larger than the limits, stopped) gives a null image; nothing is
// thrown. Safe to call on any thread.
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

class QIODevice;

namespace zanto {

// What a picture may cost: the bytes of a file (or of a bitmap's pixel rows, as its header
// promises them) and the pixels of a compressed picture, which is decoded whole.
inline constexpr qint64 MaxPictureBytes = qint64(1) << 30;
inline constexpr qint64 MaxPicturePixels = qint64(64) << 20;

// Ends a decoding from outside (the show ends) or when it has run longer than its time limit,
// counted from Start(). The decoding stops at its next read of the file.
class DecodeStop {
public:
    explicit DecodeStop(qint64 timeLimitMs = -1) : limitMs_(timeLimitMs) {}
    void Start();
    void Stop() { stopped_ = true; }
    bool IsStopped() const;

private:
    qint64 limitMs_;
    std::atomic<bool> stopped_{false};
    std::atomic<qint64> deadlineMs_{-1};
};

// The largest size of `picture` that fits in `screen` with the same proportions (at least 1 x 1).
QSize FittedSize(QSize picture, QSize screen);

// The picture at `path`, fitted to `screen`, in QImage::Format_RGB32; null on any failure.
QImage DecodeFittedPicture(const QString &path, QSize screen);
// The same from an open, seekable device.
QImage DecodeFittedPicture(QIODevice &device, QSize screen);
// The picture `name` of the folder `realFolder` (as RealFolderPath gives it), only when the file,
// links followed, lies in that folder; `stop` can end the decoding.
QImage DecodePictureInside(const QString &realFolder, const QString &name, QSize screen,
                           const DecodeStop &stop);

} // namespace zanto
