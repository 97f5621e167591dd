// Which part of the screen a terminal smaller than it shows: the grid row
// and column at the terminal's top left. Pure computation, so that the
// renderer only draws what this decides.
#pragma once

#include <optional>

#include "console/console.h"

namespace wrdfrq {

struct ViewOrigin {
  int top = 0;
  int left = 0;
  bool operator==(const ViewOrigin&) const = default;
};

struct ViewSizes {
  int grid_rows, grid_columns;          // the screen
  int terminal_rows, terminal_columns;  // what the terminal shows of it
};

// The view after `current`, on each axis where the terminal is smaller than
// the screen (elsewhere 0):
// - no box waiting: moved as little as keeps the cursor in sight;
// - a box waiting, down: the whole box when it fits, moved as little as
//   keeps it in sight; else its choices row at the bottom with as much of
//   the box above it as fits;
// - a box waiting, across: the whole box when it fits, moved as little as
//   keeps it in sight; else from the box's left edge when the selected
//   choice shows with it, else the selected choice at the right edge (its
//   start when it is wider than the terminal).
ViewOrigin place_view(ViewOrigin current, const ViewSizes& sizes, int cursor_row, int cursor_col,
                      const std::optional<BoxFocus>& box);

}  // namespace wrdfrq
