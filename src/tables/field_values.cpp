/*
 * Converts between the fixed-width bytes of a field and a Value, branching on the field's type in
 * both directions. Storing checks the value's type before it touches the destination, then fills
 * the whole width.
 */
#include "tables/field_values.h"

#include <algorithm>
#include <cstring>

namespace wrdfrq {

Value decode_field(const Field& field, std::string_view bytes) {
  if (field.type == FieldType::Character) return std::string(bytes);
  Number number = text_to_number(bytes);
  // Width 8 with 2 decimals leaves 5 places before the point; a width too small for its decimals
  // gives 0, not a negative count.
  if (field.decimals > 0) {
    // A number with d decimals: w - d - 1 positions before the point.
    return Number::fractional(number.as_double(), std::max(field.width - field.decimals - 1, 0),
                              field.decimals);
  }
  number.width = field.width;
  number.decimals = 0;
  return number;
}

StoreOutcome encode_field(const Field& field, const Value& value, char* destination) {
  if (field.type == FieldType::Character) {
    const std::string* text = std::get_if<std::string>(&value);
    if (text == nullptr) return StoreOutcome::WrongType;
    store_text(field, *text, destination);
    return StoreOutcome::Stored;
  }
  const Number* number = std::get_if<Number>(&value);
  if (number == nullptr) return StoreOutcome::WrongType;
  // Written in place: exactly `width` bytes, asterisks when it did not fit.
  return write_number(destination, field.width, field.decimals, *number) ? StoreOutcome::Stored
                                                                          : StoreOutcome::TooWide;
}

void store_text(const Field& field, std::string_view text, char* destination) {
  const std::size_t width = static_cast<std::size_t>(field.width);
  const std::size_t kept = std::min(text.size(), width);
  // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
  if (kept > 0) std::memcpy(destination, text.data(), kept);
  std::memset(destination + kept, ' ', width - kept);
}

}  // namespace wrdfrq
