// A field of a table as the program holds it: name, type, width, decimals
// and where its bytes stand in a record.
#pragma once

#include <string>

namespace wrdfrq {

enum class FieldType : char { Character = 'C', Numeric = 'N' };

struct Field {
  std::string name;  // upper case
  FieldType type = FieldType::Character;
  int width = 0;
  int decimals = 0;
  int offset = 0;    // of its first byte in the record (the deletion flag is byte 0)
};

}  // namespace wrdfrq
