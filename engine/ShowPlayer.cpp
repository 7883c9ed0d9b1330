#include "ShowPlayer.h"

#include "Caption.h"
#include "PictureDecoder.h"
#include "SplitMix.h"

#include <QFont>
#include <QPainter>

#include <numbers>

namespace zanto {

namespace {

// A stall longer than this (a suspended machine) starts the next change at once instead of
// replaying every change that was missed.
constexpr qint64 CatchUpLimitMs = 10'000;
const QColor CalmTextColor(70, 70, 70);

} // namespace

namespace {

// Reads the script's pictures, each only inside the script's real picture folder.
PictureFeed::Decoder FileDecoder(const ShowScript &script) {
    return [folder = script.RealPictureFolder(), pictures = script.Pictures()](int index, QSize size,
                                                                               const DecodeStop &stop) {
        return DecodePictureInside(folder, pictures[index].name, size, stop);
    };
}

} // namespace

ShowPlayer::ShowPlayer(ShowScript script, QSize frameSize, quint64 seed, PictureFeed::Mode mode,
                       PictureFeed::Decoder decoder, qint64 timeLimitMs, int screenIndex)
    : script_(std::move(script)), order_(script_, seed, script_.EachScreen() ? screenIndex : 0),
      feed_(int(script_.Pictures().size()), frameSize.expandedTo(QSize(1, 1)),
            decoder ? std::move(decoder) : FileDecoder(script_), mode, timeLimitMs,
            [this] { return order_.Next(); }),
      size_(frameSize.expandedTo(QSize(1, 1))), random_(seed) {}

qint64 ShowPlayer::StillUntil() const {
    return phase_ == Phase::Standing ? phaseEnd_ : -1;
}

const QImage &ShowPlayer::FrameAt(qint64 ms) {
    if (frame_.isNull()) {
        frame_ = QImage(size_, QImage::Format_RGB32);
        frame_.fill(Qt::black);
    }
    Advance(ms);
    Paint(ms);
    return frame_;
}

void ShowPlayer::DrawAt(qint64 ms, QPainter &painter) {
    Advance(ms);
    ++paintCount_;
    PaintState(ms, painter);
}

void ShowPlayer::Advance(qint64 ms) {
    for (;;) {
        switch (phase_) {
        case Phase::Start:
            // A first picture that came late comes in from now on, not part-way through.
            if (!BeginChange(waiting_ ? ms : 0))
                return;
            continue;
        case Phase::Moving:
            if (ms < phaseEnd_)
                return;
            from_ = QImage();
            fromCaption_ = QImage();
            phase_ = Phase::Standing;
            stillPainted_ = false;
            phaseStart_ = phaseEnd_;
            phaseEnd_ = phaseStart_ + script_.StandMs();
            continue;
        case Phase::Standing:
            if (ms < phaseEnd_)
                return;
            if (!BeginChange(waiting_ || ms - phaseEnd_ > CatchUpLimitMs ? ms : phaseEnd_))
                return;
            continue;
        case Phase::Calm:
            return;
        }
    }
}

// False while the next picture is not ready: nothing changes and the show waits for it.
bool ShowPlayer::BeginChange(qint64 at) {
    QImage picture;
    int index = -1;
    const PictureFeed::Status status = feed_.Next(picture, index);
    waiting_ = status == PictureFeed::Status::Pending;
    if (waiting_)
        return false;
    if (status == PictureFeed::Status::Exhausted) {
        stillPainted_ = false;
        if (to_.isNull()) {
            phase_ = Phase::Calm;
            return true;
        }
        // Only the picture on screen is left: it goes on standing.
        phase_ = Phase::Standing;
        phaseStart_ = at;
        phaseEnd_ = at + script_.StandMs();
        return true;
    }
    const TransitionStyle &style = script_.StyleOf(script_.Pictures()[index]);
    from_.swap(to_);
    to_.swap(picture);
    fromCaption_.swap(toCaption_);
    toCaption_ = MakeCaption(script_.Pictures()[index].caption, size_);
    panZoom_ = script_.Pictures()[index].motion == Motion::PanZoom;
    // Drawn only for pictures that move, so a still show's choices stay as they were.
    if (panZoom_)
        panAngle_ = double(NextRandom() % 360) * std::numbers::pi / 180.0;
    kind_ = PickKind(style);
    direction_ = int(NextRandom() % 4);
    smoothness_ = style.smoothness;
    ++counts_[size_t(kind_)];
    phase_ = Phase::Moving;
    phaseStart_ = at;
    phaseEnd_ = at + style.lengthMs;
    return true;
}

void ShowPlayer::PreloadNext() {
    if (phase_ == Phase::Standing)
        feed_.Prefetch();
}

TransitionKind ShowPlayer::PickKind(const TransitionStyle &style) {
    if (style.method == Method::Spin)
        return TransitionKind::Spin;
    // Random: never the same kind twice in a row, so every change looks new.
    int kind = 0;
    if (lastRandomKind_ < 0)
        kind = int(NextRandom() % TransitionKindCount);
    else
        kind = (lastRandomKind_ + 1 + int(NextRandom() % (TransitionKindCount - 1))) % TransitionKindCount;
    lastRandomKind_ = kind;
    return TransitionKind(kind);
}

quint64 ShowPlayer::NextRandom() {
    return NextSplitMix64(random_);
}

void ShowPlayer::Paint(qint64 ms) {
    // A standing picture, the calm screen and the wait for the first picture are painted once.
    if (!IsMoving() && (stillPainted_ || phase_ == Phase::Start))
        return;
    stillPainted_ = !IsMoving();
    ++paintCount_;
    QPainter painter(&frame_);
    PaintState(ms, painter);
}

void ShowPlayer::PaintState(qint64 ms, QPainter &painter) const {
    const QRect all(QPoint(), size_);
    switch (phase_) {
    case Phase::Start:
        painter.fillRect(all, Qt::black);
        return;
    case Phase::Moving: {
        const qint64 length = phaseEnd_ - phaseStart_;
        const double linear = length > 0 ? double(ms - phaseStart_) / double(length) : 1.0;
        const double p = EaseProgress(linear, smoothness_);
        PaintTransition(painter, size_, from_, to_, kind_, direction_, p);
        PaintCaption(painter, size_, fromCaption_, 1.0 - 2.0 * p);
        PaintCaption(painter, size_, toCaption_, 2.0 * p - 1.0);
        return;
    }
    case Phase::Standing:
        if (panZoom_ && phaseEnd_ > phaseStart_)
            PaintPanZoom(painter, size_, to_, double(ms - phaseStart_) / double(phaseEnd_ - phaseStart_),
                         panAngle_);
        else
            PaintStill(painter, size_, to_);
        PaintCaption(painter, size_, toCaption_, 1.0);
        return;
    case Phase::Calm:
        break;
    }
    painter.fillRect(all, Qt::black);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(std::max(10, size_.height() / 28));
    painter.setFont(font);
    painter.setPen(CalmTextColor);
    painter.drawText(all, Qt::AlignCenter, QStringLiteral("ZANTO Wizard"));
}

} // namespace zanto
