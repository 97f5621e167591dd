/*
 * Reads a word list from disk, checks it line by line and keeps it as one byte buffer with small
 * entries pointing into it. read_frequency_list loads the file and hands the buffer to a parse
 * function, by default one that ends in ListParser::parse, which separates readable counts from
 * wide ones and ranks the readable entries. Lists built elsewhere come in through
 * FrequencyList::assemble and share that ranking. Failures travel back as a ListReading with its
 * error set, which describe_list_error turns into a message.
 */
#include "report/lists/frequency_list.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>

#include "values/value.h"

namespace wrdfrq::report {

std::vector<std::uint32_t> FrequencyList::ranked_counts() const {
  std::vector<std::uint32_t> counts;
  counts.reserve(entries_.size());
  for (const ListEntry& entry : entries_) counts.push_back(entry.count);
  return counts;
}

// `counts` must hold at least one value per wide-count entry, as its size is not checked here. The
// recounted words are sorted on their own and then merged in, which relies on entries_ already
// being in the order `before` defines.
void FrequencyList::take_wide_counts(std::span<const std::uint32_t> counts) {
  std::vector<ListEntry> recounted = wide_counts_;
  for (std::size_t i = 0; i < recounted.size(); ++i) recounted[i].count = counts[i];
  auto before = [this](const ListEntry& a, const ListEntry& b) {
    // string_view compares bytes as unsigned, so bytes from 0x80 up sort after ASCII.
    return a.count != b.count ? a.count > b.count : word(a) < word(b);
  };
  std::stable_sort(recounted.begin(), recounted.end(), before);
  std::vector<ListEntry> merged;
  merged.reserve(entries_.size() + recounted.size());
  std::merge(recounted.begin(), recounted.end(), entries_.begin(), entries_.end(), std::back_inserter(merged), before);
  entries_ = std::move(merged);
  // The words now live in entries_; leaving them here too would list them twice.
  wide_counts_.clear();
}

// FrequencyList names this struct as a friend, which lets parse fill the private fields directly.
struct ListParser {
  static ListReading parse(ListBytes bytes);
  static void rank(std::vector<ListEntry>& entries);
};

namespace {

ListReading failure(ListProblem problem, std::size_t line, std::string detail) {
  ListReading reading;
  reading.error = {problem, line, std::move(detail)};
  return reading;
}

// Word offsets are 32-bit to keep an entry small.
constexpr std::uint64_t kLargestList = std::numeric_limits<std::uint32_t>::max();

enum class CountField { number, wide, bad };

// The count column: blanks, then at least one digit, right-aligned; or the
// asterisks of a count that did not fit.
CountField read_count(std::string_view field, std::uint32_t& count) {
  // Tested before the digits, since an asterisk would otherwise make the field bad.
  if (field == kWideCount) return CountField::wide;
  std::size_t pos = field.find_first_not_of(' ');
  if (pos == std::string_view::npos) return CountField::bad;
  std::uint32_t value = 0;
  for (; pos < field.size(); ++pos) {
    char c = field[pos];
    // A blank after the first digit fails here, which enforces right alignment: "    42" gives 42,
    // "42    " is bad.
    if (c < '0' || c > '9') return CountField::bad;
    // The field is six columns wide, so the value stays at or below 999999 and cannot overflow.
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  count = value;
  return CountField::number;
}

}  // namespace

ListReading ListParser::parse(ListBytes bytes) {
  // A byte 26 that is the file's last byte is the end-of-file mark, not data.
  std::size_t size = bytes.size();
  // Only `size` shrinks; the buffer keeps the mark. Two lines and the mark are 123 bytes, of which
  // 122 are parsed.
  if (size > 0 && bytes[size - 1] == kEndOfFileMark) --size;
  if (bytes.size() > kLargestList)
    return failure(ListProblem::unreadable, 0, "the list is larger than 4 GiB");

  ListReading reading;
  FrequencyList& list = reading.list;
  // The buffer moves into the list before `data` is taken, so the views below point at memory the
  // list owns.
  list.bytes_ = std::move(bytes);
  const char* data = list.bytes_.data();
  list.entries_.reserve(size / kLineBytes);

  std::size_t line = 0;
  for (std::size_t offset = 0; offset < size; offset += kLineBytes) {
    ++line;
    // Checked before the view is made, so that no view reaches past the end of the data.
    if (size - offset < kLineBytes)
      return failure(ListProblem::bad_line, line,
                     "the line is cut short (a list line is 59 characters and CR LF)");
    std::string_view text(data + offset, kLineBytes);
    if (text[kLineColumns] != '\r' || text[kLineColumns + 1] != '\n')
      return failure(ListProblem::bad_line, line,
                     "no CR LF after column 59 (a list line is 59 characters and CR LF)");
    if (text.substr(kCountColumns, kGapColumns) != "   ")
      return failure(ListProblem::bad_line, line, "columns 7 to 9 are not three blanks");
    std::string_view word = trim_trailing_blanks(text.substr(kWordOffset, kWordColumns));
    if (word.empty()) return failure(ListProblem::bad_line, line, "the word is missing");

    // The offset counts from the start of the buffer: the second line begins at 61, so its word is
    // at 70. The count stays 0 for a wide entry.
    ListEntry entry{static_cast<std::uint32_t>(offset + kWordOffset), 0,
                    static_cast<std::uint8_t>(word.size())};
    switch (read_count(text.substr(0, kCountColumns), entry.count)) {
      case CountField::bad:
        return failure(ListProblem::bad_line, line,
                       "the count in columns 1 to 6 is not a number right-aligned");
      case CountField::wide:
        list.wide_counts_.push_back(entry);
        break;
      case CountField::number:
        if (entry.count == 0) return failure(ListProblem::bad_line, line, "the count is 0");
        list.entries_.push_back(entry);
        break;
    }
  }
  // Wide-count lines are included. Empty input gets here with 0 lines and is a valid, empty list.
  list.lines_ = line;
  rank(list.entries_);
  return reading;
}

// The program writes the list ranked; a list put together by other means
// is ranked here, equal counts keeping their order.
void ListParser::rank(std::vector<ListEntry>& entries) {
  auto more_frequent = [](const ListEntry& a, const ListEntry& b) { return a.count > b.count; };
  // The check spares a list already in order the sort.
  if (!std::is_sorted(entries.begin(), entries.end(), more_frequent))
    std::stable_sort(entries.begin(), entries.end(), more_frequent);
}

// Entry offsets must refer to `bytes`, which the new list takes over. Clearing fixed_width_ makes
// cut_at false for every word, even one of exactly 50 bytes.
FrequencyList FrequencyList::assemble(ListBytes bytes, std::vector<ListEntry> entries, std::size_t lines,
                                      std::vector<ListEntry> wide) {
  FrequencyList list(std::move(bytes));
  list.entries_ = std::move(entries);
  list.wide_counts_ = std::move(wide);
  ListParser::rank(list.entries_);
  list.lines_ = lines;
  list.fixed_width_ = false;
  return list;
}

ListReading parse_frequency_list(ListBytes bytes) { return ListParser::parse(std::move(bytes)); }

ListReading parse_frequency_list(const std::vector<char>& bytes) {
  // The two vector types differ in their allocator, so the bytes are copied rather than moved.
  return ListParser::parse(ListBytes(bytes.begin(), bytes.end()));
}

namespace {

// A list of tens of megabytes is faulted in far faster in large pages; the
// host may ignore the hint.
void advise_large_pages(char* data, std::size_t size) {
  constexpr std::uintptr_t kLargePage = 2 << 20;
  // The start is rounded up and the end down to 2 MiB, so the hint covers only large pages lying
  // wholly inside the buffer. Data at 5 MiB with a size of 6 MiB gives 6 to 10 MiB; a small buffer
  // gives an empty range and no call.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

ListReading read_frequency_list(const std::string& path, ListParse parse) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, as later calls may change errno.
    int error = errno;
    return failure(error == ENOENT ? ListProblem::missing : ListProblem::unreadable, 0,
                   std::strerror(error));
  }
  struct stat info {};
  // Stays empty while the file is acceptable; otherwise it holds the reason, so that one place
  // closes the descriptor and reports.
  std::string unreadable;
  if (::fstat(fd, &info) != 0)
    unreadable = std::strerror(errno);
  else if (S_ISDIR(info.st_mode))
    unreadable = std::strerror(EISDIR);
  else if (!S_ISREG(info.st_mode))
    unreadable = "not an ordinary file";
  else if (static_cast<std::uint64_t>(info.st_size) > kLargestList)
    unreadable = "the list is larger than 4 GiB";
  if (!unreadable.empty()) {
    ::close(fd);
    return failure(ListProblem::unreadable, 0, unreadable);
  }
  ListBytes bytes(static_cast<std::size_t>(info.st_size));
  // Given before the first read, while the uninitialised buffer has not been written to.
  advise_large_pages(bytes.data(), bytes.size());
  std::size_t done = 0;
  // read may return fewer bytes than asked for, so it is repeated from where it stopped; an
  // interrupted call is simply tried again.
  while (done < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      ::close(fd);
      return failure(ListProblem::unreadable, 0, std::strerror(error));
    }
    if (got == 0) break;  // shrank while being read
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  // Drops the tail that was never filled, so uninitialised bytes are not parsed.
  bytes.resize(done);
  return parse(std::move(bytes));
}

std::string describe_list_error(const ListError& error, const std::string& path) {
  std::string quoted = "\"" + path + "\"";
  switch (error.problem) {
    case ListProblem::missing:
      return "no word list " + quoted + " (run wrdfrq there first): " + error.detail;
    case ListProblem::unreadable:
      return "cannot read the word list " + quoted + ": " + error.detail;
    case ListProblem::bad_line:
      return quoted + ", line " + std::to_string(error.line) + ": not a list line: " + error.detail;
    case ListProblem::none:
      break;
  }
  // Reached for ListProblem::none, where there is nothing to report.
  return {};
}

}  // namespace wrdfrq::report
