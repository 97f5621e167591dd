// An independent model of a run, for the end-to-end tests: from the input
// lines and the stop words it works out every record of every table the run
// leaves, every index entry in key order, and the exported list. Written
// from the file formats and the stages' rules, not from the program's code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrdfrq::e2e {

inline std::string pad(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

inline std::string_view rtrim(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

inline std::string right_aligned(std::int64_t n, std::size_t width) {
  std::string digits = std::to_string(n);
  if (digits.size() > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

// Reads as a number above zero: blanks, tabs, CR and LF skipped, one sign,
// digits with at most one point; anything else ends the number.
inline bool reads_positive(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool nonzero = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      nonzero |= text[i] != '0';
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  return nonzero && !negative;
}

// The 10-byte key of the negated count.
inline std::string negated_count_key(std::int64_t count) {
  std::string text = right_aligned(count, 10);  // digits of the magnitude
  for (char& c : text) if (c == ' ') c = '0';
  if (count == 0) return text;
  for (char& c : text) c = static_cast<char>(0x5C - c);  // '0' becomes ','
  return text;
}

struct Field {
  std::string name;
  char type;
  int width;
};

struct IndexEntry {
  std::uint32_t record;
  std::string key;
  bool operator==(const IndexEntry&) const = default;
};

inline void PrintTo(const IndexEntry& e, std::ostream* os) {
  *os << "{" << e.record << ", \"" << e.key << "\"}";
}

// Entries sorted by key, equal keys in ascending record number.
inline std::vector<IndexEntry> index_over(const std::vector<std::string>& keys) {
  std::vector<IndexEntry> entries;
  for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({static_cast<std::uint32_t>(i + 1), keys[i]});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  return entries;
}

struct RunModel {
  static inline const std::vector<Field> kBaseFields{{"LINE", 'C', 3839}, {"NR", 'C', 6}};
  static inline const std::vector<Field> kWordsFields{{"NR", 'C', 6}, {"BLANK", 'C', 3}, {"WORD", 'C', 50}};
  static inline const std::vector<Field> kFrequencyFields{{"NR", 'N', 6}, {"BLANK", 'C', 3}, {"WORD", 'C', 50}};
  static inline const std::vector<Field> kStopFields{{"STOPWORD", 'C', 40}};

  std::vector<std::string> base_records;      // records incl. the deletion flag
  std::vector<std::string> words_records;
  std::vector<std::string> stop_records;
  std::vector<std::string> ranked_records;    // wrdfrq.dbf and temp.dbf
  std::string exported;                       // wrdfrq.txt
  std::vector<IndexEntry> nr_index, word_index, counted_index, freq_index;

  RunModel(const std::vector<std::string>& lines, const std::optional<std::vector<std::string>>& stop_lines) {
    std::vector<std::string> base_nr;
    std::vector<std::pair<std::string, std::string>> words;  // (NR, WORD50)
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string nr = right_aligned(static_cast<std::int64_t>(i + 1), 4) + "  ";
      base_nr.push_back(nr);
      base_records.push_back(" " + pad(lines[i], 3839) + nr);
      std::string line = pad(lines[i], 3589);
      std::string_view rest = rtrim(line);
      while (!rest.empty()) {  // every blank cuts; an all-blank line gives nothing
        std::size_t blank = rest.find(' ');
        words.emplace_back(nr, pad(rest.substr(0, blank).substr(0, 50), 50));
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
      }
    }
    nr_index = index_over(base_nr);

    std::vector<std::string> word_keys;
    for (const auto& [nr, word] : words) {
      words_records.push_back(" " + nr + "   " + word);
      word_keys.push_back(word);
    }
    // std::string orders by unsigned byte value, the order of the index.
    std::map<std::string, std::int64_t> counts;
    for (const auto& key : word_keys) ++counts[key];
    std::vector<std::pair<std::string, std::int64_t>> counted(counts.begin(), counts.end());
    std::vector<std::string> count_keys;
    for (const auto& [word, count] : counted) count_keys.push_back(right_aligned(count, 6));
    for (auto& key : count_keys) for (char& c : key) if (c == ' ') c = '0';
    counted_index = index_over(count_keys);

    if (stop_lines) {
      for (const auto& line : *stop_lines) stop_records.push_back(" " + pad(line, 40));
      std::vector<bool> gone(counted.size(), false);
      for (const auto& line : *stop_lines) {
        const std::string stored = pad(line, 40);
        std::string_view sought = rtrim(stored);
        if (sought.empty()) continue;
        std::string key = pad(sought, 50);
        for (std::size_t i = 0; i < counted.size(); ++i)
          if (counted[i].first == key) gone[i] = true;
      }
      for (std::size_t i = 0; i < counted.size(); ++i)
        if (reads_positive(rtrim(counted[i].first))) gone[i] = true;
      std::vector<std::pair<std::string, std::int64_t>> kept;
      for (std::size_t i = 0; i < counted.size(); ++i) if (!gone[i]) kept.push_back(counted[i]);
      counted = kept;
      std::vector<std::string> keys;
      for (const auto& [word, count] : counted) keys.push_back(word);
      word_index = index_over(keys);
    } else {
      word_index = index_over(word_keys);
    }

    std::vector<std::pair<std::string, std::int64_t>> listed;
    for (const auto& entry : counted) {
      std::string_view trimmed = rtrim(entry.first);
      if (trimmed.empty() || static_cast<unsigned char>(trimmed[0]) < 32) continue;
      listed.push_back(entry);
    }
    std::vector<std::string> freq_keys;
    for (const auto& [word, count] : listed) freq_keys.push_back(negated_count_key(count));
    freq_index = index_over(freq_keys);
    for (const IndexEntry& e : freq_index) {
      const auto& [word, count] = listed[e.record - 1];
      ranked_records.push_back(" " + right_aligned(count, 6) + "   " + word);
      exported += ranked_records.back().substr(1) + "\r\n";
    }
    if (!exported.empty()) exported += '\x1a';
  }
};

}  // namespace wrdfrq::e2e
