/*
 * Works out, for rows and columns separately and without stored state, which grid cell a small
 * terminal shows at its top left, from the previous origin and either the cursor or the waiting
 * box.
 */
#include "console/screen_view.h"

#include <algorithm>
#include <cassert>

namespace wrdfrq {

namespace {

// The origin moved as little as shows [first, last] in `shown` of `whole`
// (the range fits), kept within the screen.
int keep_in_sight(int origin, int first, int last, int shown, int whole) {
  assert(last - first + 1 <= shown);
  // The assert keeps the inner bounds in order, which std::clamp requires. With origin 0, row 30,
  // 25 of 50 shown, the inner range is 6 to 30, giving 6.
  return std::clamp(std::clamp(origin, last - shown + 1, first), 0, whole - shown);
}

int within_screen(int origin, int shown, int whole) { return std::clamp(origin, 0, whole - shown); }

int box_rows_origin(int origin, const BoxFocus& box, int shown, int whole) {
  if (box.bottom - box.top + 1 <= shown) return keep_in_sight(origin, box.top, box.bottom, shown, whole);
  return within_screen(box.choice_row - shown + 1, shown, whole);
}

int box_columns_origin(int origin, const BoxFocus& box, int shown, int whole) {
  if (box.right - box.left + 1 <= shown) return keep_in_sight(origin, box.left, box.right, shown, whole);
  if (box.choice_right - box.left + 1 <= shown) return within_screen(box.left, shown, whole);
  // With 40 columns shown, a box from 10 to 69 and its choice at 55 to 60, the origin becomes 21,
  // so the choice ends at the right edge.
  if (box.choice_right - box.choice_left + 1 <= shown) {
    return within_screen(box.choice_right - shown + 1, shown, whole);
  }
  return within_screen(box.choice_left, shown, whole);
}

}  // namespace

ViewOrigin place_view(ViewOrigin current, const ViewSizes& sizes, int cursor_row, int cursor_col,
                      const std::optional<BoxFocus>& box) {
  ViewOrigin view;
  // The strict test also keeps whole - shown positive for the helpers' clamps; otherwise top stays
  // 0.
  if (sizes.terminal_rows < sizes.grid_rows) {
    view.top = box ? box_rows_origin(current.top, *box, sizes.terminal_rows, sizes.grid_rows)
                   : keep_in_sight(current.top, cursor_row, cursor_row, sizes.terminal_rows,
                                   sizes.grid_rows);
  }
  if (sizes.terminal_columns < sizes.grid_columns) {
    view.left = box ? box_columns_origin(current.left, *box, sizes.terminal_columns, sizes.grid_columns)
                    : keep_in_sight(current.left, cursor_col, cursor_col, sizes.terminal_columns,
                                    sizes.grid_columns);
  }
  return view;
}

}  // namespace wrdfrq
