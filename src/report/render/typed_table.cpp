/*
 * The header goes out on construction, bringing its own line end; rows get theirs here.
 */
#include "report/render/typed_table.h"

namespace wrdfrq::report {

TsvTable::TsvTable(TextSink& out, const TableLayout& layout) : out_(out) { out_.append(layout.header); }

void TsvTable::add_row(std::string_view cells) {
  out_.append(cells);
  out_.append("\n");
}

}  // namespace wrdfrq::report
