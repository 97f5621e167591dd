/*
 * Reads and writes one named field through a cached index. Every access first asks bound_area(),
 * which renews the index when the open generation has changed. A null answer sends the call
 * through field() or assign() by name instead.
 */
#include "pipeline/field_slot.h"

#include "tables/commands.h"

namespace wrdfrq {

FieldSlot::FieldSlot(const char* name) : name_(name) {}

WorkArea* FieldSlot::bound_area() {
  WorkArea* current = work_areas().current();
  const std::uint64_t generation = current ? current->open_generation() : 0;
  // A failed lookup is kept as well: index_ stays -1 for this generation, so the name is not
  // searched again.
  if (generation != generation_) {
    generation_ = generation;
    index_ = current ? current->field_index(name_) : -1;
  }
  return index_ >= 0 ? current : nullptr;
}

std::string_view FieldSlot::bytes() {
  if (WorkArea* area = bound_area()) return area->field_bytes(index_);
  return bytes_by_name();
}

// Apart from bytes(), which a walk calls at every record, so that its own
// path stays short.
std::string_view FieldSlot::bytes_by_name() {
  Value value = field(name_);
  // A value that is not text reads as empty.
  if (const auto* text = std::get_if<std::string>(&value))
    read_text_ = *text;
  else
    read_text_.clear();
  return read_text_;
}

void FieldSlot::assign_text(std::string_view text) {
  if (WorkArea* area = bound_area()) {
    area->assign_text(index_, text);
    return;
  }
  assign(name_, text_value(text));
}

void FieldSlot::blank_text(std::size_t text_length) {
  if (WorkArea* area = bound_area()) {
    area->blank_text(index_, text_length);
    return;
  }
  assign(name_, text_value({}));
}

int FieldSlot::character_field() {
  WorkArea* area = bound_area();
  if (area == nullptr) return -1;
  // index_ may be used only after the null check, since -1 cast to size_t would be far out of
  // range.
  return area->fields()[static_cast<std::size_t>(index_)].type == FieldType::Character ? index_ : -1;
}

void FieldSlot::assign_number(std::int64_t number) {
  if (WorkArea* area = bound_area()) {
    area->assign_whole(index_, number);
    return;
  }
  assign(name_, whole_value(number));
}

}  // namespace wrdfrq
