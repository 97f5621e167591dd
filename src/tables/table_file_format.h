// The table file on disk: a 32-byte header, one 32-byte descriptor per
// field, the bytes 13 and 0, the records of L bytes one after another, and
// the end-of-file mark 26. Every offset and size of that layout is named
// here, and the header and descriptors are encoded and decoded only here.
// Integers are little-endian and unsigned.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/field.h"

namespace wrdfrq {

namespace table_format {
// File layout.
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr char kHeaderTerminator = 13;
inline constexpr char kHeaderFiller = 0;    // the byte after the terminator
inline constexpr std::size_t kHeaderTailSize = 2;  // terminator and filler
inline constexpr char kEndOfFileMark = 26;

// Header offsets.
inline constexpr std::size_t kVersionOffset = 0;
inline constexpr std::size_t kYearOffset = 1;
inline constexpr std::size_t kMonthOffset = 2;
inline constexpr std::size_t kDayOffset = 3;
inline constexpr std::size_t kRecordCountOffset = 4;   // 4 bytes
inline constexpr std::size_t kHeaderLengthOffset = 8;  // 2 bytes
inline constexpr std::size_t kRecordLengthOffset = 10; // 2 bytes
inline constexpr std::size_t kReservedOffset = 12;     // 16 bytes, kept on rewrite
inline constexpr std::size_t kTableFlagsOffset = 28;
inline constexpr std::size_t kCodePageOffset = 29;     // kept on rewrite
inline constexpr std::size_t kReservedTailOffset = 30; // 2 bytes, kept on rewrite

inline constexpr std::uint8_t kVersionPlain = 3;
inline constexpr std::uint8_t kTableFlagBit = 0x01;
inline constexpr int kYearBase = 1900;

// Descriptor offsets.
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameSize = 11;        // byte 10 always 0
inline constexpr std::size_t kStoredNameLength = 10;
inline constexpr std::size_t kTypeOffset = 11;
inline constexpr std::size_t kWidthOffset = 16;     // width, or its low byte for "C"
inline constexpr std::size_t kDecimalsOffset = 17;  // decimals, or the width's high byte for "C"
inline constexpr std::size_t kFieldFlagsOffset = 18;

// Record layout.
inline constexpr std::size_t kDeletionFlagOffset = 0;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
inline constexpr char kBlank = ' ';

// Limits.
inline constexpr std::uint32_t kMaxHeaderLength = 65535;
inline constexpr std::uint32_t kMaxRecordLength = 65535;
inline constexpr int kMaxNumericWidth = 255;
inline constexpr int kMaxDecimals = 255;
inline constexpr int kMaxCharacterWidth = 65535;
inline constexpr std::size_t kMaxNameInMemory = 63;

// H = 34 + 32n.
constexpr std::uint32_t header_length_for(std::size_t field_count) {
  return static_cast<std::uint32_t>(kHeaderSize + kDescriptorSize * field_count + kHeaderTailSize);
}

static_assert(kReservedTailOffset + 2 == kHeaderSize, "the header's fields fill its 32 bytes");
static_assert(kRecordLengthOffset + 2 == kReservedOffset && kReservedOffset + 16 == kTableFlagsOffset);
static_assert(kNameOffset + kNameSize == kTypeOffset && kFieldFlagsOffset < kDescriptorSize,
              "the descriptor's fields lie within its 32 bytes");
static_assert(header_length_for(0) == 34);

// Whether a version byte is one of the known table kinds (plain tables and
// the variants with memo files or encryption).
bool known_version(std::uint8_t version);
}  // namespace table_format

using HeaderImage = std::array<std::uint8_t, table_format::kHeaderSize>;
using DescriptorImage = std::array<std::uint8_t, table_format::kDescriptorSize>;

struct LocalDate {
  int year = 1900;  // full year
  int month = 1;
  int day = 1;
};
LocalDate today();

// --- Encoding and decoding of the header and the descriptors -----------------
void encode_header(HeaderImage& image, LocalDate date, std::uint32_t record_count,
                   std::uint32_t header_length, std::uint32_t record_length);
struct DecodedHeader {
  std::uint8_t version = 0;
  std::uint32_t record_count = 0;
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
};
DecodedHeader decode_header(const HeaderImage& image);

DescriptorImage encode_descriptor(const Field& field);
// The field a descriptor slot describes; nullopt when its name is empty or
// its type letter is not one this store knows.
std::optional<Field> decode_descriptor(const std::uint8_t* slot);

// Field names as stored in memory: leading blanks, tabs, CR and LF skipped,
// trailing blanks cut, letters a-z upper-cased.
std::string normalize_field_name(std::string_view raw);

// Assigns record offsets from 1 (after the deletion flag); returns L.
std::uint32_t lay_out_fields(std::vector<Field>& fields);

}  // namespace wrdfrq
