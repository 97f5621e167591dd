// A field of the current work area, looked up by name once per opening of
// a table instead of once per record. When the current area is empty or lacks the
// field, every access goes through the table commands by name, so the
// failure is raised exactly as the commands raise it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tables/work_area.h"
#include "values/value.h"

namespace wrdfrq {

class FieldSlot {
 public:
  explicit FieldSlot(const char* name);

  // The field's bytes in the current record (valid until the record moves
  // or changes); the text read by name when the slot cannot be bound.
  std::string_view bytes();
  void assign_text(std::string_view text);
  void assign_number(std::int64_t number);
  // assign_text({}) where the field's bytes from `text_length` on are
  // blanks, as its bytes() just trimmed found (WorkArea::blank_text).
  void blank_text(std::size_t text_length);
  // The field's index in the current area when it is a character field
  // there; -1 otherwise.
  int character_field();

 private:
  WorkArea* bound_area();
  [[gnu::noinline]] std::string_view bytes_by_name();

  const char* name_;
  // The opening the index was looked up in (its open generation, 0 for
  // none): a table opened later may stand at a closed one's address.
  std::uint64_t generation_ = 0;
  int index_ = -1;
  std::string read_text_;     // what a read by name returned
};

// Value helpers for the few assignments by name.
inline Value text_value(std::string_view text) { return Value(std::string(text)); }
inline Value whole_value(std::int64_t number) { return Value(Number::whole_number(number)); }

}  // namespace wrdfrq
