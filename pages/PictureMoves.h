#pragma once
// Where the selected pictures of a list go when they are moved: each move gives the list's new order
// as the old row of every new row, so that the page applies it in one step. Rows keep their order
// among themselves; the rows that are not selected keep theirs too.
#include <vector>

namespace zanto {

// The new order: entry i is the old row that becomes row i.
using RowOrder = std::vector<int>;

// Every selected row one place up (down); a block of selected rows at the top (bottom) stays.
RowOrder MovedUp(const std::vector<bool> &selected);
RowOrder MovedDown(const std::vector<bool> &selected);
// The selected rows gathered, in their order, so that the first of them becomes row `place` (0 is the
// top; a place past the end puts them at the bottom).
RowOrder MovedTo(const std::vector<bool> &selected, int place);
// The same for a drop before the row `before` of the list as it stands (its length: after the end).
RowOrder DroppedBefore(const std::vector<bool> &selected, int before);
// Whether the order changes anything.
bool IsReordered(const RowOrder &order);

} // namespace zanto
