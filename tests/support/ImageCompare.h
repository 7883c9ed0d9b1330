#pragma once
// How far two pictures differ: the largest difference of any channel (alpha included) of any pixel.
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace zanto::test {

inline int MaxDifference(const QImage &a, const QImage &b, const QRect &area) {
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

inline int MaxDifference(const QImage &a, const QImage &b) {
    return MaxDifference(a, b, a.rect());
}

} // namespace zanto::test
