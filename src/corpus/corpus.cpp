/*
 * Reads a words table back as lines of text, each with its tokens and the position of its first
 * one. Corpus::open checks the table and looks for the matching base-name table. With one, every
 * text line is cut again to learn how many records it gave; without one, lines are told apart by
 * the NR field. Those per-line counts let line_ranges split the table, so that read_range can work
 * on several ranges at once, each through its own reader, while read makes one pass with the
 * shared reader. Failures return false or null with a message in `problem`.
 */
#include "corpus/corpus.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "values/word_cutting.h"

namespace wrdfrq::corpus {

namespace {

std::string in_directory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The case of the extension does not matter, so "TEXT.DBF" and "text.dbf" both pass.
bool has_table_extension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".dbf";
}

bool is_base_name_layout(const TableReader& table) {
  return table.has_layout({{"LINE", kBaseLineWidth}, {"NR", kBaseNumberWidth}});
}

// NR as the import writes it below line 10,000: the number right-aligned in
// 4 places, then 2 blanks.
std::string numbered(std::uint64_t line) {
  char text[16];
  std::snprintf(text, sizeof text, "%4llu  ", static_cast<unsigned long long>(line));
  return text;
}

// Returns 0 for "no number": a blank field, or one holding anything but digits and blanks. Blanks
// are passed over wherever they stand, so "  12  " gives 12.
std::uint64_t number_value(std::string_view nr) {
  std::uint64_t value = 0;
  bool digits = false;
  for (char c : nr) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      digits = true;
    } else if (c != ' ') {
      return 0;
    }
  }
  return digits ? value : 0;
}

// Built piece by piece: "\"" + std::string + "\"" trips a false -Wrestrict
// of gcc 12 at -O3.
std::string in_quotes(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace

// The result is a view into the record, not a copy, and lasts only as long as those bytes. Only
// blanks at the end are cut. For a 5-letter word in 50 places, the length drops by eights from 50
// to 10, where the piece holds letters, then byte by byte to 5. An all-blank field gives an empty
// view.
std::string_view word_of_field(const char* field, std::size_t width) {
  // Most words are a few bytes of the 50: the blanks after them are passed
  // 8 at a time, then byte by byte.
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
  std::size_t length = width;
  for (std::uint64_t piece; length >= 8; length -= 8) {
    // Copied rather than read through a pointer cast, since this address need not be aligned for 8
    // bytes.
    std::memcpy(&piece, field + length - 8, 8);
    if (piece != kEightBlanks) break;
  }
  while (length > 0 && field[length - 1] == ' ') --length;
  return {field, length};
}

unsigned corpus_threads() {
  constexpr unsigned kMostThreads = 6;
  // hardware_concurrency may answer 0 when the number is not known; the lower bound turns that
  // into one thread.
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

std::string words_table_path(const std::string& directory) { return in_directory(directory, kWordsTableName); }

// Tables are recognised by their fields, not their names. One that cannot be opened is passed over
// in silence, and an unreadable directory gives an empty list.
std::vector<std::string> find_base_name_tables(const std::string& directory, FileSystem& files) {
  std::vector<std::string> found;
  std::error_code error;
  const std::filesystem::path where = directory.empty() ? std::filesystem::path(".") : std::filesystem::path(directory);
  for (std::filesystem::directory_iterator entry(where, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!has_table_extension(name) || !entry->is_regular_file(error)) continue;
    std::string ignored;
    std::unique_ptr<TableReader> table = TableReader::open(in_directory(directory, name), ignored, files);
    if (table && is_base_name_layout(*table)) found.push_back(in_directory(directory, name));
  }
  // Directory order is unspecified; sorting gives the message in Corpus::open that lists several
  // tables a steady order.
  std::sort(found.begin(), found.end());
  return found;
}

std::unique_ptr<Corpus> Corpus::open(const CorpusOptions& options, std::string& problem) {
  auto corpus = std::unique_ptr<Corpus>(new Corpus);
  FileSystem& files = options.files != nullptr ? *options.files : file_system();
  corpus->files_ = &files;
  const std::string words_path = words_table_path(options.directory);
  std::string why;
  corpus->words_ = TableReader::open(words_path, why, files);
  if (!corpus->words_) {
    problem = in_quotes(words_path) + " " + why;
    return nullptr;
  }
  const Field* number = corpus->words_->field("NR");
  const Field* word = corpus->words_->field("WORD");
  if (number == nullptr || word == nullptr || number->type != FieldType::Character ||
      word->type != FieldType::Character || number->width != kWordsNumberWidth ||
      word->width != kWordsWordWidth) {
    problem = in_quotes(words_path) + " is not a words table (it needs the fields NR C 6 and WORD C 50)";
    return nullptr;
  }
  corpus->number_offset_ = number->offset;
  corpus->word_offset_ = word->offset;
  corpus->block_bytes_ = options.block_bytes;
  if (options.block_bytes != 0) corpus->words_->set_block_bytes(options.block_bytes);
  corpus->tokens_in_place_ = options.tokens_in_place;

  std::string base_path;
  if (options.base_name) {
    base_path = in_directory(options.directory, *options.base_name);
    // A base name may come without its extension: "TEXT" becomes "TEXT.dbf", while "TEXT.DBF"
    // stays as it is.
    if (!has_table_extension(base_path)) base_path += ".dbf";
  } else {
    // Only a single match is used. With none, or with several when line ends are not required,
    // base_path stays empty and the lines are taken from NR instead.
    std::vector<std::string> found = find_base_name_tables(options.directory, files);
    if (found.size() == 1) {
      base_path = found.front();
    } else if (found.size() > 1 && options.line_ends_required) {
      problem = "several base-name tables beside " + in_quotes(words_path) + " (";
      for (std::size_t i = 0; i < found.size(); ++i) problem += (i ? ", " : "") + in_quotes(found[i]);
      problem += "); name the one of this run with --text BASE";
      return nullptr;
    }
  }
  if (!base_path.empty()) {
    std::unique_ptr<TableReader> base = TableReader::open(base_path, why, files);
    if (!base) {
      problem = "the base-name table " + in_quotes(base_path) + " " + why;
      return nullptr;
    }
    if (!is_base_name_layout(*base)) {
      problem = in_quotes(base_path) + " is not a base-name table (its fields must be exactly LINE C 3839 and NR C 6)";
      return nullptr;
    }
    // From here on, a non-empty base_table_ is what makes read choose the per-line counts over the
    // NR field.
    corpus->base_table_ = base_path;
    if (!corpus->count_base_lines(*base, options.line_count_threads, problem)) return nullptr;
  } else if (!corpus->scan_numbers(options, problem)) {
    return nullptr;
  }
  return corpus;
}

// Fills words_per_line_ with the records a line gave, blank words included, and tokens_per_line_
// with the non-blank ones. The first steers how many records read_lines takes for a line, the
// second the token positions.
bool Corpus::count_base_lines(TableReader& base, unsigned threads_asked, std::string& problem) {
  const std::size_t line_offset = base.field("LINE")->offset;
  const std::uint64_t lines = base.record_count();
  words_per_line_.assign(static_cast<std::size_t>(lines), 0);
  tokens_per_line_.assign(static_cast<std::size_t>(lines), 0);
  // Ranges of the table counted side by side, each by a reader of its own.
  constexpr std::uint64_t kLinesForAThread = 20000;
  // Without a number asked for, there is one thread per full 20,000 lines: 50,000 lines get 2, and
  // 10,000 lines divide to 0 and are raised to 1.
  const unsigned threads = threads_asked != 0 ? threads_asked
                                              : static_cast<unsigned>(std::clamp<std::uint64_t>(
                                                    lines / kLinesForAThread, 1, corpus_threads()));
  struct Share {
    std::unique_ptr<TableReader> reader;
    std::uint64_t words = 0, tokens = 0;
    bool failed = false;
  };
  std::vector<Share> shares(threads);
  // All extra readers are opened before a thread starts, so a failure here can return with nothing
  // to join. Share 0 uses the reader passed in.
  for (unsigned t = 1; t < threads; ++t) {
    std::string why;
    shares[t].reader = TableReader::open(base.name(), why, *files_);
    if (!shares[t].reader) {
      problem = "the base-name table " + in_quotes(base.name()) + " " + why;
      return false;
    }
  }
  auto count = [&](std::size_t t) {
    Share& share = shares[t];
    TableReader& reader = t == 0 ? base : *share.reader;
    // One share's end is the next one's start, so no line is missed or counted twice: 10 lines
    // over 3 threads give 0-3, 3-6 and 6-10.
    const std::uint64_t first = lines * t / threads, end = lines * (t + 1) / threads;
    reader.keep_to_range(first, end);
    for (std::uint64_t index = first; index < end; ++index) {
      const char* record = reader.next();
      if (record == nullptr) {
        share.failed = true;
        return;
      }
      const CutWordCount given = count_cut_words(std::string_view(record + line_offset, kSplitLineWidth));
      // No lock is needed: the shares write to separate elements, and the vectors were sized
      // before the threads began.
      words_per_line_[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(given.words);
      tokens_per_line_[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(given.non_empty);
      share.words += given.words;
      share.tokens += given.non_empty;
    }
  };
  walk_side_by_side(threads, count);
  std::uint64_t words = 0;
  bool failed = false;
  for (const Share& share : shares) {
    words += share.words;
    tokens_ += share.tokens;
    failed = failed || share.failed;
  }
  if (failed) {
    problem = "the base-name table " + in_quotes(base.name()) + " could not be read to its end";
    return false;
  }
  // Compares totals only. A table of another text with the same total gets past this point;
  // read_lines then compares NR line by line as far as the numbering goes.
  if (words != words_->record_count()) {
    problem = "the words table " + in_quotes(words_->name()) + " holds " + std::to_string(words_->record_count()) +
              " word records, but the lines of " + in_quotes(base.name()) + " give " + std::to_string(words) +
              ": the words table is not of this text's run";
    return false;
  }
  lines_known_ = true;
  return true;
}

// Goes through the table with a reader of its own, so that words_ still stands at the first record
// when read is called. A single record without a usable NR makes the line numbers unknown for the
// whole table.
bool Corpus::scan_numbers(const CorpusOptions& options, std::string& problem) {
  std::string why;
  std::unique_ptr<TableReader> scan = TableReader::open(words_->name(), why, *files_);
  if (!scan) {
    problem = in_quotes(words_->name()) + " " + why;
    return false;
  }
  bool unnumbered = false;
  while (const char* record = scan->next()) {
    if (!word_of_field(record + word_offset_, kWordsWordWidth).empty()) ++tokens_;
    if (!unnumbered && number_value({record + number_offset_, kWordsNumberWidth}) == 0) unnumbered = true;
  }
  if (scan->failed()) {
    problem = read_failure();
    return false;
  }
  lines_known_ = !unnumbered;
  if (!lines_known_ && options.line_ends_required) {
    problem = "no base-name table (fields LINE C 3839 and NR C 6) beside " + in_quotes(words_->name()) +
              ", and its NR numbers the lines only up to 9,999: the line ends are not known";
    return false;
  }
  return true;
}

std::string Corpus::read_failure() const {
  return in_quotes(words_->name()) + " could not be read to its end";
}

// Works once per Corpus, even if that pass failed, because it uses up the shared reader.
// read_range opens its own reader and is not bound by this.
bool Corpus::read(const std::function<void(const CorpusLine&)>& on_line, std::string& problem) {
  if (read_) {
    problem = "the words table is read once";
    return false;
  }
  read_ = true;
  return base_table_.empty() ? read_by_numbers(on_line, problem) : read_by_base_lines(on_line, problem);
}

namespace {

// The tokens of one line, gathered while its records are read.
class LineTokens {
 public:
  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  // Keeps end offsets instead of views, because appending may move the bytes and leave earlier
  // views dangling.
  void add(std::string_view word) {
    bytes_.append(word);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  bool empty() const { return ends_.empty(); }
  // "the" and "cat" are held as "thecat" with ends 3 and 6, cut here into 0-3 and 3-6. The views
  // hold until the next add, clear or views.
  std::span<const std::string_view> views() {
    views_.clear();
    std::uint32_t begin = 0;
    for (std::uint32_t end : ends_) {
      views_.emplace_back(bytes_.data() + begin, end - begin);
      begin = end;
    }
    return views_;
  }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
  std::vector<std::string_view> views_;
};

}  // namespace

bool Corpus::read_by_base_lines(const std::function<void(const CorpusLine&)>& on_line, std::string& problem) {
  LineRange all;
  all.end_line = words_per_line_.size();
  all.end_record = words_->record_count();
  all.tokens = tokens_;
  return read_lines(*words_, all, on_line, problem);
}

std::vector<LineRange> Corpus::line_ranges(unsigned count) const {
  std::vector<LineRange> ranges;
  if (!reads_in_ranges() || words_per_line_.empty()) return ranges;
  const std::uint64_t records = words_->record_count(), lines = words_per_line_.size();
  count = static_cast<unsigned>(std::clamp<std::uint64_t>(count, 1, lines));
  LineRange range;
  for (std::uint64_t line = 0; line < lines; ++line) {
    // A range ends where the records reach its share, or where the lines
    // left are only enough for one range each; the last takes the rest.
    const std::uint64_t share_end = records * (ranges.size() + 1) / count;
    const std::uint64_t ranges_after = count - ranges.size() - 1;
    // The second condition keeps a late, heavy line from swallowing ranges: with 0, 0 and 9
    // records and a count of 3, each line still gets its own range.
    if (range.end_line > range.first_line && ranges_after > 0 &&
        (range.end_record >= share_end || lines - line <= ranges_after)) {
      ranges.push_back(range);
      range = LineRange{line, line, range.end_record, range.end_record, range.first_position + range.tokens, 0};
    }
    range.end_line = line + 1;
    range.end_record += words_per_line_[static_cast<std::size_t>(line)];
    range.tokens += tokens_per_line_[static_cast<std::size_t>(line)];
  }
  ranges.push_back(range);
  assert(ranges.back().end_record == records && ranges.back().first_position + ranges.back().tokens == tokens_ + 1);
  return ranges;
}

// Gives the whole lines just before the range, holding at least `tokens` tokens unless the text
// starts first. For a range starting at position 101 after lines of 7 and 6 tokens, asking for 10
// yields 13, from position 88.
LineRange Corpus::lines_before(const LineRange& range, std::uint64_t tokens) const {
  LineRange before{range.first_line, range.first_line, range.first_record, range.first_record,
                   range.first_position, 0};
  while (before.first_line > 0 && before.tokens < tokens) {
    const auto line = static_cast<std::size_t>(--before.first_line);
    before.first_record -= words_per_line_[line];
    before.tokens += tokens_per_line_[line];
    before.first_position -= tokens_per_line_[line];
  }
  return before;
}

// One range per full 65,536 records, up to corpus_threads: 200,000 records give 3.
unsigned Corpus::side_by_side_ranges() const {
  // Fewer records than this are read faster by one reader than by starting
  // more.
  constexpr std::uint64_t kRecordsForARange = std::uint64_t{1} << 16;
  if (!reads_in_ranges()) return 1;
  return static_cast<unsigned>(std::clamp<std::uint64_t>(words_->record_count() / kRecordsForARange, 1, corpus_threads()));
}

namespace {
std::atomic<unsigned> refused_thread_starts{0};
}  // namespace

void refuse_thread_starts_for_testing(unsigned count) { refused_thread_starts.store(count); }

bool start_thread(std::vector<std::thread>& threads, std::function<void()> work) {
  // The exchange takes off one refusal per call even when several threads call at once, and the
  // count cannot drop below 0.
  for (unsigned refused = refused_thread_starts.load(); refused > 0;)
    if (refused_thread_starts.compare_exchange_weak(refused, refused - 1)) return false;
  try {
    threads.emplace_back(std::move(work));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Every index from 0 to count - 1 is walked, even if no thread can be started: the caller's thread
// takes 0 and those refused. It returns only after all helpers are joined, so `walk` may refer to
// the caller's locals.
void walk_side_by_side(std::size_t count, const std::function<void(std::size_t)>& walk) {
  std::vector<std::thread> helpers;
  std::vector<std::size_t> here;  // the ranges no thread was given for
  for (std::size_t r = 1; r < count; ++r)
    if (!start_thread(helpers, [&walk, r] { walk(r); })) here.push_back(r);
  if (count > 0) walk(0);
  for (const std::size_t r : here) walk(r);
  for (std::thread& helper : helpers) helper.join();
}

bool Corpus::read_range(const LineRange& range, const std::function<void(const CorpusLine&)>& on_line,
                        std::string& problem, const std::atomic<bool>* stop) const {
  assert(reads_in_ranges() && range.end_line <= words_per_line_.size());
  std::string why;
  std::unique_ptr<TableReader> words = TableReader::open(words_->name(), why, *files_);
  if (!words) {
    problem = in_quotes(words_->name()) + " " + why;
    return false;
  }
  if (block_bytes_ != 0) words->set_block_bytes(block_bytes_);
  words->keep_to_range(range.first_record, range.end_record);
  return read_lines(*words, range, on_line, problem, stop);
}

bool Corpus::read_lines(TableReader& words, const LineRange& range,
                        const std::function<void(const CorpusLine&)>& on_line, std::string& problem,
                        const std::atomic<bool>* stop) const {
  LineTokens tokens;
  std::vector<std::string_view> in_place;
  std::uint64_t position = range.first_position, record_number = range.first_record;
  for (auto index = static_cast<std::size_t>(range.first_line); index < range.end_line; ++index) {
    // A stopped read also returns true and leaves `problem` alone; the caller must look at its own
    // flag to tell it from a complete one.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return true;
    const std::uint64_t line = index + 1;
    // A line whose records all lie in the block read already is handed on
    // as views of its records; one that reaches past it is copied.
    const bool borrowed = tokens_in_place_ && words_per_line_[index] <= words.records_buffered();
    tokens.clear();
    in_place.clear();
    const std::string expected = line <= kLastNumberedLine ? numbered(line) : std::string();
    for (std::uint16_t k = 0; k < words_per_line_[index]; ++k) {
      const char* record = words.next();
      if (record == nullptr) {
        problem = read_failure();
        return false;
      }
      ++record_number;
      const std::string_view number(record + number_offset_, kWordsNumberWidth);
      if (!expected.empty() && number != expected) {
        problem = "record " + std::to_string(record_number) + " of " + in_quotes(words_->name()) + " has NR " +
                  in_quotes(number) + " where line " + std::to_string(line) + " of " + in_quotes(base_table_) +
                  " gave it: the words table is not of this text's run";
        return false;
      }
      const std::string_view word = word_of_field(record + word_offset_, kWordsWordWidth);
      // A blank word uses up a record but gets no position, matching tokens_per_line_.
      if (word.empty()) continue;
      if (borrowed)
        in_place.push_back(word);
      else
        tokens.add(word);
    }
    const std::span<const std::string_view> views = borrowed ? std::span<const std::string_view>(in_place)
                                                             : tokens.views();
    // Lines without tokens are not reported, though they still count in the line numbers. The
    // views are good only during the call, as the next line reuses their storage.
    if (!views.empty()) {
      CorpusLine found{line, position, views};
      position += found.tokens.size();
      on_line(found);
    }
  }
  return true;
}

// Takes consecutive records with the same NR as one line, so a line is handed on only once a
// different NR or the end of the table shows it is complete.
bool Corpus::read_by_numbers(const std::function<void(const CorpusLine&)>& on_line, std::string& problem) {
  LineTokens tokens;
  std::uint64_t position = 1;
  std::string number, line_number;
  auto end_line = [&] {
    if (tokens.empty()) return;
    CorpusLine found{lines_known_ ? number_value(line_number) : 0, position, tokens.views()};
    position += found.tokens.size();
    on_line(found);
    tokens.clear();
  };
  while (const char* record = words_->next()) {
    number.assign(record + number_offset_, kWordsNumberWidth);
    if (number != line_number) {
      end_line();
      line_number = number;
    }
    const std::string_view word = word_of_field(record + word_offset_, kWordsWordWidth);
    if (!word.empty()) tokens.add(word);
  }
  // Checked before the last end_line, so a line cut short by a read failure is not handed on as
  // whole.
  if (words_->failed()) {
    problem = read_failure();
    return false;
  }
  end_line();
  return true;
}

}  // namespace wrdfrq::corpus
