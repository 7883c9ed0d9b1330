#pragma once
// Chooses the pace of a live window's changes before they start, so a change never falls from the
// full rate to half of it part-way. Before the first change of each kind on a screen its costliest
// moments are drawn once and timed; the kind runs at the full rate when such a frame, with the time
// to hand it on to the window system, fits well inside one frame interval, and at half the rate from
// its start otherwise. A kind found too slow is timed once more at its next change (a first timing
// may be slowed by the machine's own start: memory touched for the first time, pictures decoded), and
// the quicker timing counts. A kind whose frames kept running late all the same runs at half the rate
// from then on.
#include "Transition.h"

#include <QtGlobal>

#include <array>

namespace zanto {

class ChangePace {
public:
    // The share of a frame interval that a frame may take, leaving room for the timer's and the
    // system's jitter and for frames a little costlier than the moments timed.
    static constexpr double FrameBudgetShare = 0.85;

    // How often a kind found too slow for the full rate is timed before its verdict stands.
    static constexpr int TimingsOfSlowKind = 2;

    // Whether a change of `kind` on a beat of `intervalUs` is to be timed before it starts.
    bool NeedsTiming(TransitionKind kind, qint64 intervalUs) const;
    // The costliest frame of `kind` takes `drawUs` to draw; a still frame takes `copyUs`, which
    // stands in for the time to hand a frame on until one has been measured (NoteHandOn).
    void NoteDrawCost(TransitionKind kind, qint64 drawUs, qint64 copyUs);
    // A frame reached the window system `handOnUs` after its drawing ended.
    void NoteHandOn(qint64 handOnUs);
    // Frames of `kind` kept running late: half the rate from now on.
    void MarkSlow(TransitionKind kind) { slow_[Index(kind)] = true; }
    // Whether a change of `kind` on a beat of `intervalUs` runs at half the rate from its start.
    bool HalfRate(TransitionKind kind, qint64 intervalUs) const;

private:
    static size_t Index(TransitionKind kind) { return size_t(kind); }
    bool TooCostly(TransitionKind kind, qint64 intervalUs) const;

    std::array<qint64, TransitionKindCount> drawUs_{}; // the quickest timing, once timed
    std::array<int, TransitionKindCount> timings_{};
    std::array<bool, TransitionKindCount> slow_{};
    qint64 handOnUs_ = -1; // -1: no frame measured yet
    qint64 copyUs_ = 0;
};

} // namespace zanto
