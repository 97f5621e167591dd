// The word list "wrdfrq.txt" as the report reads it: fixed lines of the
// count right-aligned in 6 columns, three blanks and the word filled with
// blanks to 50 columns, each ended by CR LF, the file ended by one byte 26.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wrdfrq::report {

inline constexpr std::size_t kCountColumns = 6;
inline constexpr std::size_t kGapColumns = 3;
inline constexpr std::size_t kWordColumns = 50;
inline constexpr std::size_t kWordOffset = kCountColumns + kGapColumns;
inline constexpr std::size_t kLineColumns = kWordOffset + kWordColumns;  // 59
inline constexpr std::size_t kLineBytes = kLineColumns + 2;              // with CR LF
inline constexpr char kEndOfFileMark = 26;
// A count too wide for its 6 columns is written as this many asterisks.
inline constexpr std::string_view kWideCount = "******";

// An allocator whose elements start uninitialised: a list is read straight
// into its memory, which need not be cleared first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};
using ListBytes = std::vector<char, UninitializedAllocator<char>>;

// One line with a readable count; the word is kept as an offset into the
// list's bytes, trailing blanks trimmed.
struct ListEntry {
  std::uint32_t word_offset;
  std::uint32_t count;
  std::uint8_t word_length;
};

class FrequencyList {
 public:
  FrequencyList() = default;
  explicit FrequencyList(ListBytes bytes) : bytes_(std::move(bytes)) {}

  std::string_view word(const ListEntry& entry) const {
    return {bytes_.data() + entry.word_offset, entry.word_length};
  }
  std::string_view word(std::size_t rank_index) const { return word(entries_[rank_index]); }
  std::uint32_t count(std::size_t rank_index) const { return entries_[rank_index].count; }

  // Readable entries, most frequent first (the list's order when it is
  // ranked, as the program writes it).
  const std::vector<ListEntry>& entries() const { return entries_; }
  std::vector<std::uint32_t> ranked_counts() const;
  // Words whose count was written as asterisks: not numbers, so they take
  // no part in the figures.
  const std::vector<ListEntry>& wide_count_entries() const { return wide_counts_; }
  // The list's lines, whatever was set apart since.
  std::size_t line_count() const { return lines_; }
  // A word of the fixed-width list that fills its 50 columns may have been
  // cut there; the words of other formats are whole.
  bool cut_at(const ListEntry& entry) const { return fixed_width_ && entry.word_length == kWordColumns; }

  // A list read from another format, or converted to UTF-8: `bytes` holds
  // the words, each entry one of them, in the file's order (ranked here),
  // over `lines` lines; `wide` the entries whose count was asterisks.
  static FrequencyList assemble(ListBytes bytes, std::vector<ListEntry> entries, std::size_t lines,
                                std::vector<ListEntry> wide = {});

  // Gives the words whose count was asterisks their true counts (one per
  // wide-count entry, in its order), known from elsewhere: they join the
  // readable entries, placed as the list places words (count falling, equal
  // counts in byte order).
  void take_wide_counts(std::span<const std::uint32_t> counts);

  // Keeps the readable entries whose flag is set (one flag per entry, in
  // rank order) and the wide-count entries for which keep_wide(entry)
  // holds; the ranks close up.
  template <class KeepWide>
  void retain(const std::vector<bool>& keep, KeepWide&& keep_wide) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (keep[i]) entries_[kept++] = entries_[i];
    entries_.resize(kept);
    std::erase_if(wide_counts_, [&](const ListEntry& entry) { return !keep_wide(entry); });
  }

 private:
  friend struct ListParser;
  ListBytes bytes_;
  std::vector<ListEntry> entries_;
  std::vector<ListEntry> wide_counts_;
  std::size_t lines_ = 0;
  bool fixed_width_ = true;
};

enum class ListProblem { none, missing, unreadable, bad_line };

struct ListError {
  ListProblem problem = ListProblem::none;
  std::size_t line = 0;  // 1-based; 0 when the fault is the file as a whole
  std::string detail;
};

// A list read from a file, or why not.
struct ListReading {
  FrequencyList list;
  ListError error;
  std::string format = "fixed-width list";  // as the summary names it
  bool ok() const { return error.problem == ListProblem::none; }
};

// Parses a list's bytes; on a line that is not a list line, the error names
// the line and what is wrong with it.
ListReading parse_frequency_list(ListBytes bytes);
ListReading parse_frequency_list(const std::vector<char>& bytes);
// Reads the file at `path` and parses it with `parse`.
using ListParse = ListReading (*)(ListBytes bytes);
ListReading read_frequency_list(const std::string& path, ListParse parse = parse_frequency_list);

// The one-line message for stderr, naming the file and the line.
std::string describe_list_error(const ListError& error, const std::string& path);

}  // namespace wrdfrq::report
