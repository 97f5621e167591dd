// Structure tables: tables whose records describe the fields of another
// table (FIELD_NAME C10, FIELD_TYPE C1, FIELD_LEN N3, FIELD_DEC N3), and the
// structure list that passes between them and the table files. A character
// field wider than 255 is described by its width modulo 256 in FIELD_LEN and
// its width divided by 256 in FIELD_DEC.
#pragma once

#include <string_view>
#include <vector>

#include "tables/work_area.h"
#include "values/value.h"

namespace wrdfrq {

struct StructureEntry {
  Value name;
  Value type;
  Value width;
  Value decimals;
};
using StructureList = std::vector<StructureEntry>;

// The four fields of every structure table.
std::vector<Field> structure_table_fields();

// One entry per field of `fields`, widths as held (possibly above 255).
StructureList structure_of(const std::vector<Field>& fields);

// Checks the list and builds the fields ("Argument error" DBCMD/1014 named
// `operation` for a bad entry); an empty name gives no fields and no error.
// The bool is false when nothing may be created.
bool fields_from_structure(const StructureList& list, std::string_view operation,
                           std::vector<Field>& fields);

// The three operations, on the current work area.
bool create_structure_table_here(std::string_view name);
bool create_table_from_structure(std::string_view name, std::string_view structure_name);
bool copy_structure_as_table(std::string_view name);

}  // namespace wrdfrq
