#include "PictureChild.h"

#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <unistd.h>

namespace zanto {

namespace {

const char ServeSwitch[] = "--decode-picture";
const QByteArray ResultMark("ZPIC", 4);
// The mark, the failure and the kind of picture, or the mark, the failure and the preview's size.
constexpr int StoredHead = 6;
constexpr int PreviewHead = 14;
// What a child gets beyond the decoding's own time limit to start and to send its result.
constexpr qint64 ChildStartMs = 2000;
// The largest preview a child is asked for.
constexpr int MaxPreviewSide = 4096;
// Exit code of a child whose memory ran out where it could tell.
constexpr int OutOfMemoryExit = 3;

std::atomic<bool> servesDecodes{false};

// Room for as many decodings at once as there are processor cores.
class DecodeSlots {
public:
    // Waits for a free slot; false when `stop` ends the wait first.
    bool Take(const DecodeStop &stop) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (free_ < 0)
            free_ = std::max(1, QThread::idealThreadCount());
        while (free_ == 0) {
            if (stop.IsStopped())
                return false;
            freed_.wait_for(lock, std::chrono::milliseconds(5));
        }
        --free_;
        return true;
    }
    void Give() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++free_;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    int free_ = -1;
};

DecodeSlots &Slots() {
    static DecodeSlots room;
    return room;
}

QByteArray Head(DecodeFailure failure) {
    return ResultMark + char(failure);
}

void WriteAll(const QByteArray &bytes) {
    qint64 at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += n;
    }
}

QByteArray StoredResult(const QString &path, PictureFormat format) {
    DecodeFailure failure = DecodeFailure::None;
    const std::optional<StoredPicture> stored = StorePictureFile(path, format, DecodeStop(), &failure);
    if (!stored)
        return Head(failure == DecodeFailure::None ? DecodeFailure::Damaged : failure) + char(0);
    return Head(DecodeFailure::None) + char(stored->kind) + stored->bytes;
}

QByteArray PreviewResult(const QString &path, QSize box) {
    DecodedPicture decoded = ReadPicturePreview(path, box, DecodeStop());
    if (decoded.image.isNull())
        return Head(decoded.failure == DecodeFailure::None ? DecodeFailure::Damaged : decoded.failure) +
               QByteArray(8, '\0');
    const QImage image = decoded.image.convertToFormat(QImage::Format_ARGB32);
    QByteArray result = Head(DecodeFailure::None) + char(0) + QByteArray(8, '\0');
    qToBigEndian<quint32>(quint32(image.width()), result.data() + 6);
    qToBigEndian<quint32>(quint32(image.height()), result.data() + 10);
    for (int y = 0; y < image.height(); ++y)
        result.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return result;
}

// The child's work: arguments "store", the format's number, the path; or "preview", the box's width
// and height, the path.
int Serve(int argc, char **argv) {
    if (!LimitOwnMemory(DecodeMemoryBudget))
        return 1;
    std::set_new_handler([] { ::_exit(OutOfMemoryExit); });
    if (argc != 6)
        return 1;
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);
    const QString mode = QString::fromLatin1(argv[2]);
    const QString path = QFile::decodeName(argv[5]);
    if (mode == QLatin1String("store")) {
        const int format = QByteArray(argv[3]).toInt();
        if (format < int(PictureFormat::Bitmap) || format > int(PictureFormat::Heif))
            return 1;
        WriteAll(StoredResult(path, PictureFormat(format)));
        return 0;
    }
    const QSize box(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
    if (mode != QLatin1String("preview") || box.isEmpty() || box.width() > MaxPreviewSide ||
        box.height() > MaxPreviewSide)
        return 1;
    WriteAll(PreviewResult(path, box));
    return 0;
}

// Runs a child with `arguments` after the switch; the failure it reports, or the one its end
// stands for. `output` keeps what it sent when it ended by itself.
DecodeFailure RunDecoder(const QStringList &arguments, qint64 maxOutput, const DecodeStop &stop,
                         QByteArray &output) {
    if (!servesDecodes) {
        qWarning("pictures are decoded only by a program that serves decodes");
        return DecodeFailure::Damaged;
    }
    if (!Slots().Take(stop))
        return DecodeFailure::Stopped;
    const ChildRun run =
        RunChild(QStringLiteral("/proc/self/exe"), QStringList{QString::fromLatin1(ServeSwitch)} + arguments,
                 PictureTimeLimitMs + ChildStartMs, maxOutput, [&stop] { return stop.IsStopped(); });
    Slots().Give();
    switch (run.end) {
    case ChildRun::End::Exited:
        break;
    case ChildRun::End::TimedOut:
        return DecodeFailure::TooSlow;
    case ChildRun::End::Stopped:
        return stop.IsPastTimeLimit() ? DecodeFailure::TooSlow : DecodeFailure::Stopped;
    case ChildRun::End::OutputTooLong:
        return DecodeFailure::OverBudget;
    case ChildRun::End::Signalled:
    case ChildRun::End::NotStarted:
        return DecodeFailure::Damaged;
    }
    if (run.exitCode == OutOfMemoryExit)
        return DecodeFailure::OverBudget;
    if (run.exitCode != 0 || !run.output.startsWith(ResultMark) || run.output.size() < StoredHead)
        return DecodeFailure::Damaged;
    const int failure = quint8(run.output[4]);
    if (failure > int(DecodeFailure::Stopped))
        return DecodeFailure::Damaged;
    output = run.output;
    return DecodeFailure(failure);
}

} // namespace

std::optional<int> ServePictureDecodeIfAsked(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], ServeSwitch) == 0)
        return Serve(argc, argv);
    servesDecodes = true;
    return std::nullopt;
}

std::optional<StoredPicture> StorePictureApart(const QString &path, PictureFormat format,
                                               const DecodeStop &stop, DecodeFailure *failure) {
    QByteArray output;
    DecodeFailure found =
        RunDecoder({QStringLiteral("store"), QString::number(int(format)), QStringLiteral("-"), path},
                   StoredHead + MaxStoredPictureBytes, stop, output);
    StoredPicture stored;
    if (found == DecodeFailure::None) {
        const int kind = quint8(output[5]);
        stored.kind = StoredKind(kind);
        stored.name = StoredNameOf(stored.kind, QFileInfo(path).fileName());
        stored.bytes = output.mid(StoredHead);
        output.clear();
        if (kind > int(StoredKind::Png) || !IsPlausibleStoredPicture(stored))
            found = DecodeFailure::Damaged;
    }
    if (failure != nullptr)
        *failure = found;
    if (found != DecodeFailure::None)
        return std::nullopt;
    return stored;
}

DecodedPicture ReadPicturePreviewApart(const QString &path, const QSize &box, const DecodeStop &stop) {
    if (box.isEmpty() || box.width() > MaxPreviewSide || box.height() > MaxPreviewSide)
        return {{}, DecodeFailure::NotAPicture};
    QByteArray output;
    const qint64 maxOutput = PreviewHead + qint64(box.width()) * box.height() * 4;
    const DecodeFailure found = RunDecoder(
        {QStringLiteral("preview"), QString::number(box.width()), QString::number(box.height()), path},
        maxOutput, stop, output);
    if (found != DecodeFailure::None)
        return {{}, found};
    if (output.size() < PreviewHead)
        return {{}, DecodeFailure::Damaged};
    const quint32 width = qFromBigEndian<quint32>(output.constData() + 6);
    const quint32 height = qFromBigEndian<quint32>(output.constData() + 10);
    if (width == 0 || height == 0 || width > quint32(box.width()) || height > quint32(box.height()) ||
        output.size() != PreviewHead + qint64(width) * height * 4)
        return {{}, DecodeFailure::Damaged};
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return {{}, DecodeFailure::OverBudget};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), output.constData() + PreviewHead + qint64(y) * width * 4,
                    size_t(width) * 4);
    return {image, DecodeFailure::None};
}

} // namespace zanto
