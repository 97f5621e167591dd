// The small byte toolkit every layer uses: little-endian integers as the
// files store them, big-endian ones where number order must be byte order
// (the sort's temporary file and key prefixes), letter case folded over A-Z
// and a-z only (file names, field names and aliases must match the same way
// whatever the host's locale), and a guard that runs its clean-up however a scope is left.
// (The open-or-create loop that asks the user before giving up is
// obtain_file, with the stores' errors.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace wrdfrq {

// --- Little-endian integers ---------------------------------------------------

inline std::uint16_t get_le16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::uint32_t get_le32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
inline void put_le16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put_le32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// --- Big-endian integers ------------------------------------------------------

inline std::uint32_t get_be32(const std::uint8_t* at) {
  return (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
         (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]);
}
inline void put_be32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}
// The first `length` bytes (at most 8) as the high bytes of a big-endian
// number, the missing low bytes 0: numbers compare as the bytes would.
inline std::uint64_t get_be64_prefix(const std::uint8_t* at, std::size_t length) {
  const std::size_t head = length < 8 ? length : 8;
  std::uint64_t prefix = 0;
  for (std::size_t b = 0; b < head; ++b) prefix = (prefix << 8) | at[b];
  return head == 0 ? 0 : prefix << (8 * (8 - head));
}

// --- Letter case of A-Z only ------------------------------------------------------

constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}
inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// --- Clean-up on every way out of a scope ------------------------------------------

template <class CleanUp>
class ScopeExit {
 public:
  explicit ScopeExit(CleanUp clean_up) : clean_up_(std::move(clean_up)) {}
  ~ScopeExit() { clean_up_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  CleanUp clean_up_;
};

}  // namespace wrdfrq
