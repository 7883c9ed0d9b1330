#pragma once
// How one sequence changes from picture to picture, read from its "Effect" value
// ("Spin|6|1": method, length in quarter seconds, smoothness), and how long a picture stands,
// read from the project speed. Values that are missing, not numbers or out of range fall back to
// safe ones, so any text in the file gives a working show.
#include "SequenceFile.h"

#include <QString>

namespace zanto {

struct TransitionStyle {
    Method method = Method::Spin;
    int lengthMs = 1500; // 0: the next picture is cut in at once
    int smoothness = 1;  // 0 even pace, 1 gentle start and end, 2 stronger
};

inline constexpr int DefaultLengthSteps = 6; // quarter seconds
inline constexpr int MaxLengthSteps = 40;    // ten seconds
inline constexpr int DefaultSmoothness = 1;
inline constexpr int MaxSmoothness = 2;
inline constexpr int MinStandSeconds = 1;
inline constexpr int MaxStandSeconds = 3600;

TransitionStyle ParseEffect(const QString &effect);
// The project speed is the number of seconds a picture stands still, at least one, at most an hour.
int StandMilliseconds(int speedValue);
// Progress 0..1 of a transition, shaped by the smoothness.
double EaseProgress(double linear, int smoothness);

} // namespace zanto
