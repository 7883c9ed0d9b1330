#pragma once
// Plays a ShowScript at one frame size: the pictures in order, round and round, each coming in with
// its sequence's transition and then standing still for the project's stand time. Time is given by
// the caller in milliseconds of show time and only moves forward, so the same player serves a live
// window (wall clock) and frame rendering (frame count); the same seed gives the same show.
//
// Pictures come from a PictureFeed: decoded at once when frames are rendered to files, or on a
// worker thread for a live window, where a picture that is not ready yet keeps the screen as it is
// (black at the start, the standing picture later) and FrameAt never waits for it.
//
// A live window has the player draw each frame straight into the window (DrawAt), so no frame of
// the player's own is kept; FrameAt keeps one for rendering frames to files and for tests.
//
// A caption stands with its picture; in a change the old one fades out over the first half and the
// new one in over the second, drawn over every frame at the same place, so it never flickers.
//
// A picture of a sequence with pan and zoom moves gently while it stands (PaintPanZoom), and is
// exactly still at the start and end of its standing, so the changes join it seamlessly.
//
// Memory: one frame (FrameAt only), two caption strips and two pictures: the two of a change, or the picture
// standing and the one decoded ahead while it stands. A picture that cannot be decoded, or takes too long, is
// passed over for good; when none can be, the player shows the calm screen: black with the wizard's name,
// dim. Nothing here throws.
#include "PictureFeed.h"
#include "ShowOrder.h"
#include "ShowScript.h"
#include "Transition.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <array>

namespace zanto {

class ShowPlayer {
public:
    // `decoder` stands in for reading the script's picture files (tests); empty: the files.
    // `screenIndex`: which screen of several this one is; when the script wants a different picture
    // on each screen, this player starts that many pictures further along the same order.
    ShowPlayer(ShowScript script, QSize frameSize, quint64 seed,
               PictureFeed::Mode mode = PictureFeed::Mode::Immediate, PictureFeed::Decoder decoder = {},
               qint64 timeLimitMs = PictureFeed::DefaultTimeLimitMs, int screenIndex = 0);

    // The frame at show time `ms` (not before any time asked earlier).
    const QImage &FrameAt(qint64 ms);
    // Moves the show to time `ms` like FrameAt and paints the whole frame with `painter`, which
    // covers FrameSize(). Keeps no frame of its own.
    void DrawAt(qint64 ms, QPainter &painter);
    // Moves the show to time `ms` like FrameAt, without painting: to learn whether the picture it
    // waits for has come (IsWaiting) before anything needs to be drawn.
    void MoveTo(qint64 ms) { Advance(ms); }
    // After FrameAt, while a transition runs: its kind.
    TransitionKind ChangeKind() const { return kind_; }
    // After FrameAt: whether the frame changes with time right now (a transition runs, or a
    // picture stands with pan and zoom; not once its standing is over and the next one is awaited).
    bool IsMoving() const {
        return phase_ == Phase::Moving || (phase_ == Phase::Standing && panZoom_ && !waiting_);
    }
    // After FrameAt: the picture standing or coming in belongs to a sequence with pan and zoom.
    bool PansAndZooms() const { return panZoom_; }
    // After FrameAt: a picture stands (still or with pan and zoom) and the next can be decoded.
    bool IsStanding() const { return phase_ == Phase::Standing; }
    // After FrameAt: the next picture is being decoded and the show waits for it; ask again soon.
    bool IsWaiting() const { return waiting_; }
    // After FrameAt, while a picture stands: the show time at which it next changes; -1 otherwise
    // (moving, or the calm screen, which never changes).
    qint64 StillUntil() const;
    // While a transition runs: paints its moment `progress` 0..1 without the captions, and the picture
    // coming in as it will stand (to time the change's frames before it is shown).
    void DrawChangeMoment(QPainter &painter, double progress) const {
        PaintTransition(painter, size_, from_, to_, kind_, direction_, progress);
    }
    void DrawComingPicture(QPainter &painter) const { PaintStill(painter, size_, to_); }
    // Decodes the next picture while one stands still, so the change starts without a pause.
    void PreloadNext();

    // Grows each time the frame is painted anew; equal between two calls means the same frame.
    quint64 PaintCount() const { return paintCount_; }
    bool IsCalm() const { return phase_ == Phase::Calm; }
    QSize FrameSize() const { return size_; }
    // How many changes used each kind of transition so far (indexed by TransitionKind).
    const std::array<int, TransitionKindCount> &TransitionCounts() const { return counts_; }

private:
    enum class Phase { Start, Moving, Standing, Calm };

    void Advance(qint64 ms);
    bool BeginChange(qint64 at);
    TransitionKind PickKind(const TransitionStyle &style);
    quint64 NextRandom();
    void Paint(qint64 ms);
    void PaintState(qint64 ms, QPainter &painter) const;

    ShowScript script_;
    ShowOrder order_;
    PictureFeed feed_;
    QSize size_;
    QImage frame_; // made on the first FrameAt
    QImage from_, to_;
    QImage fromCaption_, toCaption_; // the strips of the two pictures' captions
    bool waiting_ = false;
    Phase phase_ = Phase::Start;
    qint64 phaseStart_ = 0;
    qint64 phaseEnd_ = 0;
    TransitionKind kind_ = TransitionKind::Spin;
    int lastRandomKind_ = -1;
    int direction_ = 0;
    int smoothness_ = DefaultSmoothness;
    bool stillPainted_ = false;
    bool panZoom_ = false;  // the picture in front moves while it stands
    double panAngle_ = 0.0; // the direction it drifts in
    quint64 random_;
    quint64 paintCount_ = 0;
    std::array<int, TransitionKindCount> counts_{};
};

} // namespace zanto
