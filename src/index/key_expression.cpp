#include "index/key_expression.h"

#include <algorithm>
#include <cstring>

#include "index/index_file_format.h"
#include "values/bytes.h"

namespace wrdfrq::ntx {

namespace {

constexpr char kNegation = '-';

std::string_view strip(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The number a numeric field's bytes stand for, with the field's display
// width and decimals, as a field read gives it.
Number field_number(std::string_view bytes, const Field& field) {
  Number n = text_to_number(bytes);
  if (field.decimals > 0) {
    double v = n.as_double();
    return Number::fractional(v, field.width - field.decimals - 1, field.decimals);
  }
  if (!n.whole) return Number::whole_number(static_cast<std::int64_t>(n.fraction), field.width);
  n.width = field.width;
  return n;
}

}  // namespace

std::string KeyExpression::field_name_of(std::string_view text) {
  text = strip(text);
  if (!text.empty() && text.front() == kNegation) text = strip(text.substr(1));
  return ascii_upper(text);
}

std::optional<KeyExpression> KeyExpression::parse(std::string_view text, const std::vector<Field>& fields) {
  KeyExpression e;
  text = strip(text);
  if (!text.empty() && text.front() == kNegation) {
    e.negate_ = true;
    text = strip(text.substr(1));
  }
  std::string name = ascii_upper(text);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) {
      e.field_index_ = static_cast<int>(i);
      e.field_ = fields[i];
      return e;
    }
  }
  return std::nullopt;
}

Value KeyExpression::apply(const Value& field_value) const {
  if (!negate_) return field_value;
  if (const Number* n = std::get_if<Number>(&field_value)) return negate(*n);
  return Empty{};  // only a number can be negated
}

KeyExpression::Problem KeyExpression::describe(const Value& value, KeyDescription& out) {
  if (const std::string* s = std::get_if<std::string>(&value)) {
    out = {KeyType::Character, static_cast<int>(std::min<std::size_t>(s->size(), static_cast<std::size_t>(kMaxKeyLength))), 0};
    return out.length == 0 ? Problem::EmptyKey : Problem::None;
  }
  if (const Number* n = std::get_if<Number>(&value)) {
    int length = n->width + (n->decimals > 0 ? n->decimals + 1 : 0);
    out = {KeyType::Numeric, std::min(length, kMaxKeyLength), n->decimals};
    return out.length <= 0 ? Problem::EmptyKey : Problem::None;
  }
  if (std::holds_alternative<bool>(value)) {
    out = {KeyType::Logical, 1, 0};
    return Problem::None;
  }
  return Problem::WrongType;
}

namespace {

// The first digit of a whole number as a field stores it: blanks, then
// digits with no leading zero (a lone 0 allowed) to the end of the field.
// -1 for any other form. Read as a number, such bytes give back exactly
// their digits when written at any width that holds them.
int plain_whole_digits(const char* bytes, int width) {
  int i = 0;
  while (i < width && bytes[i] == ' ') ++i;
  if (i == width || (bytes[i] == '0' && i + 1 < width)) return -1;
  for (int j = i; j < width; ++j)
    if (bytes[j] < '0' || bytes[j] > '9') return -1;
  return i;
}

// Fields whose digits always fit a whole number.
constexpr int kPlainWholeMaxWidth = 18;

}  // namespace

void KeyExpression::evaluate(const char* record, const KeyDescription& key, char* out) const {
  const char* bytes = record + field_.offset;
  if (key_as_stored(key)) {
    std::memcpy(out, bytes, static_cast<std::size_t>(key.length));
    return;
  }
  if (key.type == KeyType::Character) {
    encode_character_key(std::string_view(bytes, static_cast<std::size_t>(field_.width)), key.length, out);
    return;
  }
  // A count, kept up once per appended record and sorted for the ranking:
  // its fixed-width text is laid out from the stored digits.
  const int first = key.type == KeyType::Numeric && field_.decimals == 0 && key.decimals == 0 &&
                            field_.width <= kPlainWholeMaxWidth
                        ? plain_whole_digits(bytes, field_.width)
                        : -1;
  if (first < 0) {
    evaluate_by_value(record, key, out);
    return;
  }
  const int digits = field_.width - first;
  const bool minus = negate_ && !(digits == 1 && bytes[first] == '0');  // 0 negated is 0
  const int needed = digits + (minus ? 1 : 0);
  const std::size_t k = static_cast<std::size_t>(key.length);
  if (needed > key.length) {
    std::memset(out, '*', k);  // the formatter's mark of a number too wide, kept as it is
    return;
  }
  // The key bytes of the right-aligned text: leading blanks as '0'; for a
  // negative number those and the sign as the complement of '0', and every
  // digit complemented, so that byte order is numeric order.
  const std::size_t lead = k - static_cast<std::size_t>(digits);
  const char* const from = bytes + first;
  if (!minus) {
    std::memset(out, '0', lead);
    std::memcpy(out + lead, from, static_cast<std::size_t>(digits));
    return;
  }
  std::memset(out, kNumericComplementBase - '0', lead);
  for (int j = 0; j < digits; ++j)
    out[lead + static_cast<std::size_t>(j)] = static_cast<char>(kNumericComplementBase - from[j]);
}

void KeyExpression::evaluate_by_value(const char* record, const KeyDescription& key, char* out) const {
  std::string_view bytes(record + field_.offset, static_cast<std::size_t>(field_.width));
  if (key.type == KeyType::Character) {
    encode_character_key(bytes, key.length, out);
    return;
  }
  Number n = field_number(bytes, field_);
  if (negate_) n = negate(n);
  FormattedNumber f = number_to_text(n, key.length, key.decimals);
  encode_numeric_text(f.text, out);
}

SearchKey KeyExpression::encode_value(const Value& value, const KeyDescription& key) {
  SearchKey s;
  s.bytes.assign(static_cast<std::size_t>(key.length), ' ');
  s.significant = key.length;
  if (const std::string* text = std::get_if<std::string>(&value)) {
    encode_character_key(*text, key.length, s.bytes.data());
    s.significant = static_cast<int>(std::min<std::size_t>(text->size(), static_cast<std::size_t>(key.length)));
  } else if (const Number* n = std::get_if<Number>(&value)) {
    FormattedNumber f = number_to_text(*n, key.length, key.decimals);
    encode_numeric_text(f.text, s.bytes.data());
  } else if (const bool* b = std::get_if<bool>(&value)) {
    s.bytes[0] = *b ? 'T' : 'F';
  }
  return s;
}

}  // namespace wrdfrq::ntx
