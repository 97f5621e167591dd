/*
 * Turns an IndexHeader into the 1024 bytes of the file's first page and back, at the offsets named
 * in the header namespace. Both directions go through the same list of fields, so a field added to
 * one must be added to the other or it is lost between writing and reading. Numbers are decoded as
 * they stand, without a check of their range.
 */
#include "index/index_file_format.h"

#include <algorithm>

namespace wrdfrq::ntx {

namespace {

void put_text(std::uint8_t* out, std::string_view text, std::size_t size) {
  std::size_t n = std::min(text.size(), size);
  std::memcpy(out, text.data(), n);  // the rest stays 0; no terminator when full
}

std::string get_text(const std::uint8_t* in, std::size_t size) {
  // A text that fills its field has no 0 byte, so the field size must end the scan.
  std::size_t n = 0;
  while (n < size && in[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(in), n);
}

}  // namespace

// Clearing the whole page first supplies the text padding and leaves 0 in the bytes no field
// covers, such as the order name, which decode_header does not read either.
void encode_header(const IndexHeader& h, std::uint8_t* out) {
  std::memset(out, 0, kPageSize);
  put_le16(out + header::kTypeWord, h.type_word);
  put_le16(out + header::kVersion, h.version);
  put_le32(out + header::kRoot, h.root);
  put_le32(out + header::kFreeHead, h.free_head);
  put_le16(out + header::kItemSize, h.item_size);
  put_le16(out + header::kKeyLength, h.key_length);
  put_le16(out + header::kKeyDecimals, h.key_decimals);
  put_le16(out + header::kMaxKeys, h.max_keys);
  put_le16(out + header::kHalfPage, h.half_page);
  put_text(out + header::kKeyExpression, h.key_expression, header::kExpressionSize);
  out[header::kUnique] = h.unique;
  out[header::kDescending] = h.descending;
  put_text(out + header::kCondition, h.condition, header::kConditionSize);
  out[header::kCustom] = h.custom;
}

IndexHeader decode_header(const std::uint8_t* in) {
  IndexHeader h;
  h.type_word = get_le16(in + header::kTypeWord);
  h.version = get_le16(in + header::kVersion);
  h.root = get_le32(in + header::kRoot);
  h.free_head = get_le32(in + header::kFreeHead);
  h.item_size = get_le16(in + header::kItemSize);
  h.key_length = get_le16(in + header::kKeyLength);
  h.key_decimals = get_le16(in + header::kKeyDecimals);
  h.max_keys = get_le16(in + header::kMaxKeys);
  h.half_page = get_le16(in + header::kHalfPage);
  h.key_expression = get_text(in + header::kKeyExpression, header::kExpressionSize);
  h.unique = in[header::kUnique];
  h.descending = in[header::kDescending];
  h.condition = get_text(in + header::kCondition, header::kConditionSize);
  h.custom = in[header::kCustom];
  return h;
}

}  // namespace wrdfrq::ntx
