/*
 * Computes new row orders from selection flags alone. MovedUp and MovedDown swap neighbours in one
 * pass, while DroppedBefore turns a drop position into a place for MovedTo.
 */
#include "PictureMoves.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace zanto {

namespace {
RowOrder Unchanged(size_t count) {
    RowOrder order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}
} // namespace

// The flags are swapped along with the rows, so a block moves together: rows 1 and 2 of 4 give 1,
// 2, 0, 3.
RowOrder MovedUp(const std::vector<bool> &selected) {
    RowOrder order = Unchanged(selected.size());
    std::vector<bool> moving = selected;
    for (size_t row = 1; row < order.size(); ++row)
        if (moving[row] && !moving[row - 1]) {
            std::swap(order[row], order[row - 1]);
            std::vector<bool>::swap(moving[row], moving[row - 1]);
        }
    return order;
}

RowOrder MovedDown(const std::vector<bool> &selected) {
    RowOrder order = Unchanged(selected.size());
    std::vector<bool> moving = selected;
    // Goes from the bottom up, so that a row just moved down is not met again; the last row
    // handled is 1.
    for (size_t row = order.size(); row-- > 1;)
        if (moving[row - 1] && !moving[row]) {
            std::swap(order[row], order[row - 1]);
            std::vector<bool>::swap(moving[row], moving[row - 1]);
        }
    return order;
}

RowOrder MovedTo(const std::vector<bool> &selected, int place) {
    RowOrder chosen;
    RowOrder others;
    for (size_t row = 0; row < selected.size(); ++row)
        (selected[row] ? chosen : others).push_back(int(row));
    const size_t at = std::min(size_t(std::max(place, 0)), others.size());
    RowOrder order(others.begin(), others.begin() + std::ptrdiff_t(at));
    order.insert(order.end(), chosen.begin(), chosen.end());
    order.insert(order.end(), others.begin() + std::ptrdiff_t(at), others.end());
    return order;
}

// Selected rows above the drop do not count towards the place: rows 0 and 2 of 5 dropped before 4
// give place 4 - 2 = 2, and the order 1, 3, 0, 2, 4.
RowOrder DroppedBefore(const std::vector<bool> &selected, int before) {
    const int end = std::clamp(before, 0, int(selected.size()));
    return MovedTo(selected, end - int(std::count(selected.begin(), selected.begin() + end, true)));
}

bool IsReordered(const RowOrder &order) {
    for (size_t row = 0; row < order.size(); ++row)
        if (order[row] != int(row))
            return true;
    return false;
}

} // namespace zanto
