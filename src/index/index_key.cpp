/*
 * Builds the stored bytes of character and numeric keys so that comparing bytes gives the order of
 * the values, and compares a search key with a stored one.
 */
#include "index/index_key.h"

#include <algorithm>
#include <cstring>

namespace wrdfrq::ntx {

namespace {
constexpr char kBlank = ' ';
constexpr char kZero = '0';
constexpr char kMinus = '-';
}  // namespace

int compare_keys(const char* a, int la, const char* b, int lb, bool exact) {
  int n = std::min(la, lb);
  if (n > 0) {
    int c = std::memcmp(a, b, static_cast<std::size_t>(n));
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (la > lb) return 1;
  // Inexact, "AB" equals "ABC", which lets a short text find the keys it begins. Swapped, the
  // result is 1 either way, so the search key must be passed as a.
  if (la < lb) return exact ? -1 : 0;
  return 0;
}

void encode_character_key(std::string_view value, int key_length, char* out) {
  std::size_t k = static_cast<std::size_t>(key_length);
  std::size_t n = std::min(value.size(), k);
  std::memcpy(out, value.data(), n);
  std::memset(out + n, kBlank, k - n);
}

void encode_numeric_text(std::string_view text, char* out) {
  std::size_t k = text.size();
  std::memcpy(out, text.data(), k);
  std::size_t i = 0;
  while (i < k && out[i] == kBlank) out[i++] = kZero;
  if (i < k && out[i] == kMinus) {
    // The zeros put in for blanks are complemented too: "  -12" becomes "00012", then ",,,+*".
    // Complemented digits lie below '0', so negative numbers sort before the others, and a larger
    // magnitude sorts lower.
    out[i] = kZero;
    for (std::size_t j = 0; j < k; ++j) {
      if (out[j] >= '0' && out[j] <= '9')
        out[j] = static_cast<char>(kNumericComplementBase - static_cast<unsigned char>(out[j]));
    }
  }
}

}  // namespace wrdfrq::ntx
