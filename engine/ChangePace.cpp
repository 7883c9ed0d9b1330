#include "ChangePace.h"

#include <algorithm>

namespace zanto {

namespace {

// Handing a frame on to the window system costs about as much as two copies of it.
constexpr qint64 HandOnPerCopy = 2;

} // namespace

bool ChangePace::NeedsTiming(TransitionKind kind, qint64 intervalUs) const {
    const size_t k = Index(kind);
    if (slow_[k])
        return false;
    return timings_[k] == 0 || (timings_[k] < TimingsOfSlowKind && TooCostly(kind, intervalUs));
}

void ChangePace::NoteDrawCost(TransitionKind kind, qint64 drawUs, qint64 copyUs) {
    const size_t k = Index(kind);
    const qint64 us = std::max<qint64>(0, drawUs);
    drawUs_[k] = timings_[k] == 0 ? us : std::min(drawUs_[k], us);
    ++timings_[k];
    copyUs_ = std::max<qint64>(0, copyUs);
}

void ChangePace::NoteHandOn(qint64 handOnUs) {
    // The slowest of the recent frames counts, fading slowly, so one quick frame does not hide the
    // usual cost.
    const qint64 us = std::max<qint64>(0, handOnUs);
    handOnUs_ = handOnUs_ < 0 ? us : std::max(us, handOnUs_ - handOnUs_ / 8);
}

bool ChangePace::HalfRate(TransitionKind kind, qint64 intervalUs) const {
    return slow_[Index(kind)] || TooCostly(kind, intervalUs);
}

bool ChangePace::TooCostly(TransitionKind kind, qint64 intervalUs) const {
    const qint64 drawUs = drawUs_[Index(kind)];
    if (timings_[Index(kind)] == 0)
        return false;
    const qint64 handOnUs = handOnUs_ >= 0 ? handOnUs_ : HandOnPerCopy * copyUs_;
    return double(drawUs + handOnUs) > FrameBudgetShare * double(intervalUs);
}

} // namespace zanto
