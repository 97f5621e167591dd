// A field of a table as the program holds it: name, type, width, decimals
// and where its bytes stand in a record.
#pragma once

#include <string>
#include <string_view>

namespace wrdfrq {

enum class FieldType : char { Character = 'C', Numeric = 'N' };

struct Field {
  std::string name;  // upper case
  FieldType type = FieldType::Character;
  int width = 0;
  int decimals = 0;
  int offset = 0;    // of its first byte in the record (the deletion flag is byte 0)
};

// A text for one field of a record, the field given by its place in the
// table's field list.
struct FieldText {
  int field = 0;
  std::string_view text;
};

}  // namespace wrdfrq
