#pragma once
// The engine's random numbers: splitmix64, small, and the same numbers on every machine for a seed.
#include <QtGlobal>

namespace zanto {

// The next number of the sequence whose state is `state`, which it advances.
inline quint64 NextSplitMix64(quint64 &state) {
    quint64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace zanto
