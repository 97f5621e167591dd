/*
 * Converts between fields and header values in memory and the fixed 32-byte images stored in a
 * table file. For a new table, names are normalized and offsets assigned before the descriptors
 * are encoded; on opening, descriptors are decoded first and offsets assigned afterwards, as they
 * are not stored. Nothing here touches a file or raises an error: a descriptor that cannot be used
 * comes back as nullopt and the caller decides.
 */
#include "tables/table_file_format.h"

#include <algorithm>
#include <ctime>
#include <iterator>

#include "values/bytes.h"

namespace wrdfrq {

using namespace table_format;

namespace {

bool is_leading_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool table_format::known_version(std::uint8_t version) {
  static constexpr std::uint8_t kKnown[] = {0x03, 0x07, 0x06, 0x30, 0x31, 0x32, 0x83,
                                            0x86, 0x87, 0xE5, 0xE6, 0xF5, 0xF6};
  return std::find(std::begin(kKnown), std::end(kKnown), version) != std::end(kKnown);
}

LocalDate today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts months from 0 and years from 1900, so tm_year 124 and tm_mon 0 become
  // January 2024.
  return {local.tm_year + kYearBase, local.tm_mon + 1, local.tm_mday};
}

void encode_header(HeaderImage& image, LocalDate date, std::uint32_t record_count,
                   std::uint32_t header_length, std::uint32_t record_length) {
  image[kVersionOffset] = kVersionPlain;
  // The year byte is the year since 1900 modulo 256, for any year.
  image[kYearOffset] = static_cast<std::uint8_t>(((date.year - kYearBase) % 256 + 256) % 256);
  image[kMonthOffset] = static_cast<std::uint8_t>(date.month);
  image[kDayOffset] = static_cast<std::uint8_t>(date.day);
  put_le32(&image[kRecordCountOffset], record_count);
  put_le16(&image[kHeaderLengthOffset], static_cast<std::uint16_t>(header_length));
  put_le16(&image[kRecordLengthOffset], static_cast<std::uint16_t>(record_length));
  // Keeps the lowest bit alone: 3 becomes 1, and 2 becomes 0.
  image[kTableFlagsOffset] = (image[kTableFlagsOffset] & kTableFlagBit) ? 1 : 0;
  // Reserved bytes and the code page stay as they are in the image.
}

DecodedHeader decode_header(const HeaderImage& image) {
  DecodedHeader header;
  header.version = image[kVersionOffset];
  header.record_count = get_le32(&image[kRecordCountOffset]);
  header.header_length = get_le16(&image[kHeaderLengthOffset]);
  header.record_length = get_le16(&image[kRecordLengthOffset]);
  return header;
}

// The slot starts zeroed, so a short name is padded with zeros and byte 10 stays 0. Names are cut
// to ten bytes: CUSTOMER_NAME is stored as CUSTOMER_N.
DescriptorImage encode_descriptor(const Field& field) {
  DescriptorImage slot{};
  std::size_t length = std::min(field.name.size(), kStoredNameLength);
  for (std::size_t i = 0; i < length; ++i) slot[kNameOffset + i] = static_cast<std::uint8_t>(field.name[i]);
  slot[kTypeOffset] = static_cast<std::uint8_t>(field.type);
  if (field.type == FieldType::Character) {
    // A width of 300 is stored as 44 here and 1 in the decimals byte; decode_descriptor puts it
    // together again as 1 * 256 + 44.
    slot[kWidthOffset] = static_cast<std::uint8_t>(field.width & 0xFF);
    slot[kDecimalsOffset] = static_cast<std::uint8_t>((field.width >> 8) & 0xFF);
  } else {
    slot[kWidthOffset] = static_cast<std::uint8_t>(field.width);
    slot[kDecimalsOffset] = static_cast<std::uint8_t>(field.decimals);
  }
  return slot;
}

std::optional<Field> decode_descriptor(const std::uint8_t* slot) {
  std::string raw;
  for (std::size_t i = 0; i < kStoredNameLength && slot[kNameOffset + i] != 0; ++i)
    raw.push_back(static_cast<char>(slot[kNameOffset + i]));
  Field field;
  field.name = normalize_field_name(raw);
  if (field.name.empty()) return std::nullopt;
  switch (slot[kTypeOffset]) {
    case 'C':
      field.type = FieldType::Character;
      field.width = static_cast<int>(slot[kDecimalsOffset]) * 256 + slot[kWidthOffset];
      field.decimals = 0;
      break;
    case 'N':
      field.type = FieldType::Numeric;
      field.width = slot[kWidthOffset];
      field.decimals = slot[kDecimalsOffset];
      break;
    default:
      // One unknown type letter is enough for read_fields to refuse the whole table.
      return std::nullopt;
  }
  return field;
}

// The two ends differ: tabs and line breaks are skipped in front, but only blanks are cut behind,
// so a trailing tab stays. A name of blanks alone becomes empty, which decode_descriptor rejects.
std::string normalize_field_name(std::string_view raw) {
  std::size_t start = 0;
  while (start < raw.size() && is_leading_space(raw[start])) ++start;
  std::size_t end = raw.size();
  while (end > start && raw[end - 1] == ' ') --end;
  std::string name;
  name.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) name.push_back(ascii_upper(raw[i]));
  return name;
}

// Fields of widths 10 and 5 get offsets 1 and 11, and the result is 16; no fields give 1. The sum
// is not checked here, so callers test the limit beforehand.
std::uint32_t lay_out_fields(std::vector<Field>& fields) {
  std::uint32_t offset = 1;
  for (Field& field : fields) {
    field.offset = static_cast<int>(offset);
    offset += static_cast<std::uint32_t>(field.width);
  }
  return offset;
}

}  // namespace wrdfrq
