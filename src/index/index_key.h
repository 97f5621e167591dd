// Keys: how a key value becomes the k bytes stored in a page, and how two
// keys compare. Stored keys always have length k; a search key for a text
// also carries its significant length s = min(length of the text, k).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wrdfrq::ntx {

enum class KeyType : char { Character = 'C', Numeric = 'N', Date = 'D', DateTime = 'T', Logical = 'L' };

struct KeyDescription {
  KeyType type = KeyType::Character;
  int length = 0;    // k, 1 to 256
  int decimals = 0;  // of a numeric key

  // Two keys are described alike when type, length and decimals agree.
  bool operator==(const KeyDescription&) const = default;
};

// Compares key a (significant length la) with key b (lb): unsigned bytes over
// min(la, lb); then a longer a is greater, a shorter a is lower when exact
// and equal otherwise. Returns -1, 0 or 1.
int compare_keys(const char* a, int la, const char* b, int lb, bool exact);

// Character key: the bytes cut to k, padded on the right with blanks.
void encode_character_key(std::string_view value, int key_length, char* out);

// Numeric key from the number's fixed-width text of exactly k characters
// (right-aligned, '-' before the first digit): leading blanks become '0';
// for a negative number the '-' becomes '0' and every digit d becomes
// 0x5C - d, so that byte order is numeric order.
void encode_numeric_text(std::string_view fixed_width_text, char* out);
inline constexpr unsigned char kNumericComplementBase = 0x5C;

struct SearchKey {
  std::string bytes;   // exactly k bytes
  int significant = 0; // compared length
};

}  // namespace wrdfrq::ntx
