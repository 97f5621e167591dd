// Key expressions: a field of the index's own table, or the negation of a
// numeric field ("nr", "word", "-nr"). A key is evaluated from the bytes of
// a record image, so it never depends on which work area is current.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_key.h"
#include "tables/work_area.h"
#include "values/value.h"

namespace wrdfrq::ntx {

class KeyExpression {
 public:
  enum class Problem { None, UnknownField, WrongType, EmptyKey };

  // An optional '-' and a field name (letter case ignored). Empty when the
  // text has no such form or names no field of `fields`.
  static std::optional<KeyExpression> parse(std::string_view text, const std::vector<Field>& fields);
  // The field name the text refers to, for the error record.
  static std::string field_name_of(std::string_view text);

  // The key's value given the field's value (read on the phantom record at
  // creation): the value itself, or its negation.
  Value apply(const Value& field_value) const;
  // Type, length and decimals of keys whose value on the phantom record is
  // `value`; Problem::WrongType / EmptyKey when it cannot be a key.
  static Problem describe(const Value& value, KeyDescription& out);

  // Whether keys as described are the field's bytes as stored: a character
  // key as wide as its field, with nothing to cut or pad.
  bool key_as_stored(const KeyDescription& key) const {
    return key.type == KeyType::Character && key.length == field_.width;
  }
  // Writes the k key bytes of the record image (deletion flag first).
  void evaluate(const char* record, const KeyDescription& key, char* out) const;
  // The same through the number's value and formatting for every numeric
  // key; evaluate() takes a shortcut for the common stored form.
  void evaluate_by_value(const char* record, const KeyDescription& key, char* out) const;
  // The search key for a value: a text keeps its own length, cut to k, as
  // its significant length; any other value is significant over all k bytes.
  static SearchKey encode_value(const Value& value, const KeyDescription& key);

  int field_index() const { return field_index_; }
  const Field& field() const { return field_; }
  bool negated() const { return negate_; }

 private:
  int field_index_ = -1;
  Field field_;
  bool negate_ = false;
};

}  // namespace wrdfrq::ntx
