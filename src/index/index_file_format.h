// The index file on disk: a 1024-byte header at offset 0 followed by key
// pages of 1024 bytes, each named by its byte offset (0 means "no page").
// Every offset and size of the header and of a key page is named here, and
// the header is encoded and decoded only here. Integers are little-endian
// and unsigned.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "values/bytes.h"

namespace wrdfrq::ntx {

inline constexpr std::uint32_t kPageSize = 1024;
inline constexpr int kMaxKeyLength = 256;
inline constexpr int kMaxLevels = 32;  // deepest tree the bulk build lays out

// --- Header (page 0) -----------------------------------------------------
namespace header {
inline constexpr std::size_t kTypeWord = 0;          // 2 bytes
inline constexpr std::size_t kVersion = 2;           // 2 bytes
inline constexpr std::size_t kRoot = 4;              // 4 bytes
inline constexpr std::size_t kFreeHead = 8;          // 4 bytes
inline constexpr std::size_t kItemSize = 12;         // 2 bytes
inline constexpr std::size_t kKeyLength = 14;        // 2 bytes
inline constexpr std::size_t kKeyDecimals = 16;      // 2 bytes
inline constexpr std::size_t kMaxKeys = 18;          // 2 bytes
inline constexpr std::size_t kHalfPage = 20;         // 2 bytes
inline constexpr std::size_t kKeyExpression = 22;    // 256 bytes, 0-padded
inline constexpr std::size_t kExpressionSize = 256;
inline constexpr std::size_t kUnique = 278;          // 1 byte
inline constexpr std::size_t kDescending = 280;      // 1 byte
inline constexpr std::size_t kCondition = 282;       // 256 bytes, 0-padded
inline constexpr std::size_t kConditionSize = 256;
inline constexpr std::size_t kOrderName = 538;       // 12 bytes
inline constexpr std::size_t kOrderNameSize = 12;
inline constexpr std::size_t kCustom = 550;          // 1 byte
// The leading bytes that change after creation: type word, version counter,
// root page and free-page head. Later header writes may rewrite only these.
inline constexpr std::size_t kShortWriteSize = 12;
static_assert(kCondition + kConditionSize == kOrderName && kCustom < kPageSize, "the header fits its page");
static_assert(kShortWriteSize == kFreeHead + 4, "the short write ends with the free-page head");
}  // namespace header

// Bits 1 and 2 are always set; every other feature bit stays 0 here.
inline constexpr std::uint16_t kTypeWordPlain = 0x0006;

struct IndexHeader {
  std::uint16_t type_word = kTypeWordPlain;
  std::uint16_t version = 0;
  std::uint32_t root = 0;
  std::uint32_t free_head = 0;
  std::uint16_t item_size = 0;
  std::uint16_t key_length = 0;
  std::uint16_t key_decimals = 0;
  std::uint16_t max_keys = 0;
  std::uint16_t half_page = 0;
  std::string key_expression;  // at most 256 bytes are kept
  std::uint8_t unique = 0;
  std::uint8_t descending = 0;
  std::string condition;
  std::uint8_t custom = 0;
};

using PageBytes = std::array<std::uint8_t, kPageSize>;

void encode_header(const IndexHeader& header, std::uint8_t* out /* kPageSize bytes */);
IndexHeader decode_header(const std::uint8_t* bytes /* kPageSize bytes */);

// --- Key pages ---------------------------------------------------------------
// A page: key count n (2 bytes), an offset table of m + 1 two-byte entries,
// then m + 1 item slots of k + 8 bytes. Entry i (i < n) refers to the slot of
// the i-th key in key order; entry n to the slot whose child field is the
// rightmost child; entries n + 1 .. m to the unused slots.
namespace page {
inline constexpr std::size_t kKeyCount = 0;     // 2 bytes
inline constexpr std::size_t kOffsetTable = 2;  // 2 bytes per entry
inline constexpr std::size_t kEntrySize = 2;
}  // namespace page

// An item slot: child page, record number, then the k key bytes.
namespace slot {
inline constexpr std::size_t kChild = 0;   // 4 bytes
inline constexpr std::size_t kRecord = 4;  // 4 bytes
inline constexpr std::size_t kKey = 8;     // k bytes
inline constexpr std::size_t kOverhead = 8;
}  // namespace slot

// Most keys a page may hold for a key length: floor(1022 / (k + 10)) - 1,
// made even when it is odd and greater than 2.
constexpr int max_keys_for(int key_length) {
  int m = 1022 / (key_length + 10) - 1;
  if (m > 2 && m % 2 == 1) --m;
  return m;
}

struct PageGeometry {
  int key_length = 0;  // k
  int max_keys = 0;    // m
  int half_page = 0;   // floor(m / 2)

  static constexpr PageGeometry for_key_length(int k) {
    int m = max_keys_for(k);
    return {k, m, m / 2};
  }
  constexpr int item_size() const { return key_length + static_cast<int>(slot::kOverhead); }
  constexpr int entries() const { return max_keys + 1; }
  constexpr std::size_t first_slot() const {
    return page::kOffsetTable + page::kEntrySize * static_cast<std::size_t>(entries());
  }
  // Where slot i starts when a page is started (entry i refers to slot i).
  constexpr std::size_t initial_slot(int i) const {
    return first_slot() + static_cast<std::size_t>(i) * static_cast<std::size_t>(item_size());
  }
  constexpr std::size_t slots_end() const { return initial_slot(entries()); }
};

// Every key length allowed leaves a page of at least two keys within its 1024 bytes.
static_assert(PageGeometry::for_key_length(kMaxKeyLength).slots_end() <= kPageSize);
static_assert(PageGeometry::for_key_length(kMaxKeyLength).max_keys >= 2);
static_assert(PageGeometry::for_key_length(1).slots_end() <= kPageSize);

}  // namespace wrdfrq::ntx
