// Inputs for whole runs and a check of the table files a run leaves, shared
// by the reliability tests.
#pragma once

#include <cstdint>
#include <string>

namespace wrdfrq::reliability {

// A segmented text of `lines` CR LF lines of ten words each, drawn from
// `vocabulary` words with uneven frequencies, a numeric word among them.
inline std::string sample_text(int lines, std::uint32_t vocabulary = 400, int words_per_line = 10) {
  std::string text;
  std::uint32_t state = 12345;
  for (int line = 0; line < lines; ++line) {
    for (int w = 0; w < words_per_line; ++w) {
      state = state * 1103515245u + 12345u;
      const std::uint32_t pick = ((state >> 8) ^ (state << 5)) % (2 * vocabulary);
      const std::uint32_t word = pick < vocabulary ? pick % 20 : pick % vocabulary;  // a few frequent words
      if (w > 0) text += ' ';
      text += word == 7 ? std::string("2004") : "w" + std::to_string(word);
    }
    text += "\r\n";
  }
  return text;
}

inline std::string sample_stopwords() { return "w1\r\nw3\r\nw5\r\nw10\r\nw11\r\nw12\r\nthe\r\n"; }

inline std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A table file as a close leaves it: the count in the header matches the
// records on disk, and one end-of-file mark follows the last record.
inline bool table_whole(const std::string& bytes) {
  if (bytes.size() < 34) return false;
  const std::uint64_t count = little_endian(bytes, 4, 4);
  const std::uint64_t header = little_endian(bytes, 8, 2);
  const std::uint64_t length = little_endian(bytes, 10, 2);
  return bytes[0] == 3 && bytes.size() == header + length * count + 1 && bytes.back() == '\x1a';
}

}  // namespace wrdfrq::reliability
