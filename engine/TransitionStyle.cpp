/*
 * Turns a sequence's effect text and the project speed into bounded numbers, and bends a
 * transition's even progress into a curve. The functions keep no state between calls.
 */
#include "TransitionStyle.h"

#include "FileFormat.h"

#include <algorithm>

namespace zanto {

namespace {

// A whole number within [0, max], or the default for anything else.
int FieldOrDefault(const QString &field, int max, int fallback) {
    bool ok = false;
    const int value = field.toInt(&ok);
    if (!ok || value < 0)
        return fallback;
    // A number above the range is cut to max rather than replaced: a length of 99 becomes 40
    // steps, so 10000 ms.
    return std::min(value, max);
}

} // namespace

TransitionStyle ParseEffect(const QString &effect) {
    TransitionStyle style;
    style.method = MethodFromEffect(effect);
    QString rest = effect;
    SplitFirst(rest, FieldSeparator);
    const QString length = SplitFirst(rest, FieldSeparator);
    const QString smoothness = SplitFirst(rest, FieldSeparator);
    style.lengthMs = FieldOrDefault(length, MaxLengthSteps, DefaultLengthSteps) * 250;
    style.smoothness = FieldOrDefault(smoothness, MaxSmoothness, DefaultSmoothness);
    return style;
}

int StandMilliseconds(int speedValue) {
    return std::clamp(speedValue, MinStandSeconds, MaxStandSeconds) * 1000;
}

double EaseProgress(double linear, int smoothness) {
    const double t = std::clamp(linear, 0.0, 1.0);
    switch (smoothness) {
    case 0:
        return t;
    case 1:
        return t * t * (3 - 2 * t);
    default:
        // Flatter at both ends than the curve above: at t = 0.25 it gives about 0.104 against
        // 0.156, and both pass through 0.5 halfway.
        return t * t * t * (t * (t * 6 - 15) + 10);
    }
}

} // namespace zanto
