#include "PictureChild.h"

#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace zanto {

namespace {

const char ServeSwitch[] = "--decode-pictures";
const QByteArray ResultMark("ZPIC", 4);
// The mark, the failure and the kind of picture, or the mark, the failure and the preview's size.
constexpr int StoredHead = 6;
constexpr int PreviewHead = 14;
// A request: what is asked (store or preview), the format's number, the box's width and height,
// then the file's path.
constexpr int RequestHead = 10;
constexpr qint64 MaxRequestBytes = 64 * 1024;
enum class Ask : char { Store, Preview };
// What a child gets beyond the decoding's own time limit to start and to send its result.
constexpr qint64 ChildStartMs = 2000;
// A child that has been asked nothing for this long gives its memory back, and after this much
// longer, ends.
constexpr qint64 KeepMemoryMs = 500;
constexpr qint64 ChildIdleMs = 10'000;
// Children kept waiting for the next decoding, at most.
constexpr size_t MaxIdleChildren = 4;
// The largest preview a child is asked for.
constexpr int MaxPreviewSide = 4096;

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

// A child of this program's own executable, serving decodes.
std::unique_ptr<ChildProcess> NewChild() {
    return ChildProcess::Start(QStringLiteral("/proc/self/exe"), {QString::fromLatin1(ServeSwitch)});
}

// Children waiting for their next decoding, each ready to be asked again.
class IdleChildren {
public:
    // A child waiting (`waited` set), or a new one; nothing when none can be started.
    std::unique_ptr<ChildProcess> Take(bool &waited) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            while (!idle_.empty()) {
                std::unique_ptr<ChildProcess> child = std::move(idle_.back());
                idle_.pop_back();
                if (!child->HasEnded()) {
                    waited = true;
                    return child;
                }
            }
        }
        waited = false;
        return NewChild();
    }
    void Give(std::unique_ptr<ChildProcess> child) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (idle_.size() < MaxIdleChildren)
            idle_.push_back(std::move(child));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ChildProcess>> idle_;
};

IdleChildren &Children() {
    static IdleChildren children;
    return children;
}

QByteArray Head(DecodeFailure failure) {
    return ResultMark + char(failure);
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

QByteArray Answer(const QByteArray &request) {
    if (request.size() <= RequestHead)
        return {};
    const auto ask = Ask(request[0]);
    const int format = quint8(request[1]);
    const QSize box(int(qFromBigEndian<quint32>(request.constData() + 2)),
                    int(qFromBigEndian<quint32>(request.constData() + 6)));
    const QString path = QString::fromUtf8(request.mid(RequestHead));
    if (ask == Ask::Store && format <= int(PictureFormat::Heif))
        return StoredResult(path, PictureFormat(format));
    if (ask == Ask::Preview && !box.isEmpty() && box.width() <= MaxPreviewSide &&
        box.height() <= MaxPreviewSide)
        return PreviewResult(path, box);
    return {};
}

// The child's work: one decoding after another as its parent asks, until the parent goes or asks
// nothing for a while.
int Serve(int argc, char **argv) {
    if (!LimitOwnMemory(DecodeMemoryBudget))
        return 1;
    // Memory that runs out where Qt or libheif cannot tell ends the child: an unreadable picture.
    std::set_new_handler([] { ::_exit(1); });
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);
    Q_UNUSED(argc);
    for (;;) {
        // Its memory is kept while one decoding follows another, and given back once none follows.
        if (!AwaitRequest(KeepMemoryMs)) {
            malloc_trim(0);
            if (!AwaitRequest(ChildIdleMs))
                return 0;
        }
        const std::optional<QByteArray> request = ReadRequest(0, MaxRequestBytes);
        if (!request)
            return 0;
        const QByteArray answer = Answer(*request);
        if (answer.isEmpty() || !WriteReply(answer))
            return 1;
    }
}

// Asks a child for `request`; the failure it reports, or the one its end stands for. `output` keeps
// its answer when it gave one.
DecodeFailure RunDecoder(const QByteArray &request, qint64 maxOutput, const DecodeStop &stop,
                         QByteArray &output) {
    if (!servesDecodes) {
        qWarning("pictures are decoded only by a program that serves decodes");
        return DecodeFailure::Damaged;
    }
    if (!Slots().Take(stop))
        return DecodeFailure::Stopped;
    const auto ask = [&](std::unique_ptr<ChildProcess> child) {
        if (!child)
            return ChildProcess::End::Died;
        const ChildProcess::End end = child->Ask(
            request, PictureTimeLimitMs + ChildStartMs, maxOutput, [&stop] { return stop.IsStopped(); },
            output);
        if (end == ChildProcess::End::Replied)
            Children().Give(std::move(child));
        return end;
    };
    bool waited = false;
    ChildProcess::End end = ask(Children().Take(waited));
    // A child that waited may end of idleness just as it is asked: then a new one is asked once.
    if (end == ChildProcess::End::Died && waited)
        end = ask(NewChild());
    Slots().Give();
    switch (end) {
    case ChildProcess::End::Replied:
        break;
    case ChildProcess::End::TimedOut:
        return DecodeFailure::TooSlow;
    case ChildProcess::End::Stopped:
        return stop.IsPastTimeLimit() ? DecodeFailure::TooSlow : DecodeFailure::Stopped;
    case ChildProcess::End::ReplyTooLong:
        return DecodeFailure::OverBudget;
    case ChildProcess::End::Died:
        return DecodeFailure::Damaged;
    }
    if (!output.startsWith(ResultMark) || output.size() < StoredHead)
        return DecodeFailure::Damaged;
    const int failure = quint8(output[4]);
    if (failure > int(DecodeFailure::Stopped))
        return DecodeFailure::Damaged;
    return DecodeFailure(failure);
}

QByteArray Request(Ask ask, PictureFormat format, QSize box, const QString &path) {
    QByteArray request(RequestHead, '\0');
    request[0] = char(ask);
    request[1] = char(format);
    qToBigEndian<quint32>(quint32(box.width()), request.data() + 2);
    qToBigEndian<quint32>(quint32(box.height()), request.data() + 6);
    return request + path.toUtf8();
}

} // namespace

std::optional<int> ServePictureDecodeIfAsked(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], ServeSwitch) == 0)
        return Serve(argc, argv);
    servesDecodes = true;
    return std::nullopt;
}

std::optional<StoredPicture> StorePictureApart(const QString &path, PictureFormat format,
                                               const DecodeStop &stop, DecodeFailure *failure) {
    QByteArray output;
    DecodeFailure found =
        RunDecoder(Request(Ask::Store, format, {}, path), StoredHead + MaxStoredPictureBytes, stop, output);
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
    const DecodeFailure found =
        RunDecoder(Request(Ask::Preview, PictureFormat::Bitmap, box, path), maxOutput, stop, output);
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
