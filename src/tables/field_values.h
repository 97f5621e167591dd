// Field values: how the stored bytes of a character or numeric field read as
// a value, and how a value is stored into them. Shared by the table records
// and the fixed-width text records, which hold fields the same way.
#pragma once

#include <string_view>

#include "tables/work_area.h"
#include "values/value.h"

namespace wrdfrq {

// A character field gives its bytes as they are (trailing blanks kept); a
// numeric field gives the number its text reads as (asterisks and blanks
// read 0), carrying the field's width and decimals.
Value decode_field(const Field& field, std::string_view bytes);

enum class StoreOutcome {
  Stored,
  TooWide,    // a number that does not fit: the field now holds asterisks
  WrongType,  // the field was left as it was
};
// Stores `value` into the field's `field.width` bytes at `destination`.
StoreOutcome encode_field(const Field& field, const Value& value, char* destination);
// The same for a text into a character field: its first `width` bytes,
// filled up with blanks.
void store_text(const Field& field, std::string_view text, char* destination);

}  // namespace wrdfrq
