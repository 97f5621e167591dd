// The text of a run as its tables hold it: the words table "words.dbf"
// (one record per word occurrence, in text order, each with its line's
// number) walked line by line, the tokens of each line in order.
//
// A record whose WORD is all blanks is an empty word (two blanks in a row)
// and no token; every other record is the token at the next position,
// counted from 1. NR numbers the lines only up to 9,999, so line ends come
// from the run's base-name table, which holds every input line (record k
// is line k): each of its lines is cut again by the split's own rule
// (values/word_cutting.h) to know how many word records it gave. The table
// is found beside the words table as the one table whose fields are exactly
// LINE C 3839 and NR C 6, or named. Without it, a change of NR ends a line,
// which is exact while no line is numbered "****".
//
// Memory: four bytes per input line, and one block of each table.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corpus/table_reader.h"
#include "files/host_files.h"

namespace wrdfrq::corpus {

inline constexpr const char* kWordsTableName = "words.dbf";
inline constexpr int kWordsNumberWidth = 6;
inline constexpr int kWordsWordWidth = 50;
inline constexpr int kBaseLineWidth = 3839;
inline constexpr int kBaseNumberWidth = 6;
// The part of a base-name line that reached the line table, and so the split.
inline constexpr std::size_t kSplitLineWidth = 3589;
// The last line whose number NR holds; later lines read "****".
inline constexpr std::uint64_t kLastNumberedLine = 9999;

struct CorpusLine {
  std::uint64_t number = 0;          // the input line; 0 when NR could not tell it
  std::uint64_t first_position = 0;  // of its first token
  std::span<const std::string_view> tokens;
};

// Lines of the base-name table, [first_line, end_line) counted from 0, with
// the word records they gave, [first_record, end_record), and the position
// of their first token: a part of the text that a reader of its own can
// walk beside others, since it starts at a line's first record.
struct LineRange {
  std::uint64_t first_line = 0, end_line = 0;
  std::uint64_t first_record = 0, end_record = 0;
  std::uint64_t first_position = 1;
  std::uint64_t tokens = 0;
};

struct CorpusOptions {
  std::string directory;                  // where words.dbf is ("" the current one)
  std::optional<std::string> base_name;   // the base-name table, named (--text BASE)
  bool line_ends_required = false;        // refuse when they cannot be known exactly
  FileSystem* files = nullptr;            // null: the host's
  // Tests: the words table read this many bytes at a time (0: its own
  // blocks), and the tokens always copied (the old way).
  std::size_t block_bytes = 0;
  bool tokens_in_place = true;
  // Readers counting the base-name table's lines side by side (0: a few
  // for a long table, one for a short).
  unsigned line_count_threads = 0;
};

// Threads for reading and looking up, the calling one included: a few, on a
// machine shared with other work.
unsigned corpus_threads();

// The words table of `directory` ("" the current one).
std::string words_table_path(const std::string& directory);

// Base-name tables in `directory`: its tables whose fields are exactly
// LINE C 3839 and NR C 6, by name.
std::vector<std::string> find_base_name_tables(const std::string& directory, FileSystem& files);

class Corpus {
 public:
  // Opens the words table and finds the line ends (reading the base-name
  // table once, or scanning NR); null and `problem` set when the tables
  // cannot be read or do not belong together.
  static std::unique_ptr<Corpus> open(const CorpusOptions& options, std::string& problem);

  // N, the number of tokens.
  std::uint64_t token_count() const { return tokens_; }
  std::uint64_t record_count() const { return words_->record_count(); }
  // The base-name table the line ends come from; empty when NR gave them.
  const std::string& base_name_table() const { return base_table_; }
  // Whether every line end and number is known.
  bool lines_known() const { return lines_known_; }
  const std::string& words_table() const { return words_->name(); }

  // Hands each line with tokens to on_line, in order; once only. False and
  // `problem` set when the words table disagrees with the line ends or a
  // read fails.
  bool read(const std::function<void(const CorpusLine&)>& on_line, std::string& problem);

  // Reading by ranges, each range by a reader of its own, side by side: only
  // where the base-name table gave every line's end (lines_known() and a
  // base_name_table()).
  bool reads_in_ranges() const { return lines_known_ && !base_table_.empty(); }
  // The lines cut into `count` ranges (one a line when there are fewer
  // lines) of about as many records each, in order; empty without ranges.
  std::vector<LineRange> line_ranges(unsigned count) const;
  // The lines just before `range` that hold at least `tokens` tokens (all
  // lines before it when they hold fewer).
  LineRange lines_before(const LineRange& range, std::uint64_t tokens) const;
  // As read(), for the lines of `range` only; may be called from several
  // threads at once, for any ranges, any number of times. Set, `stop` ends
  // the reading before the next line (true: nothing failed).
  bool read_range(const LineRange& range, const std::function<void(const CorpusLine&)>& on_line,
                  std::string& problem, const std::atomic<bool>* stop = nullptr) const;
  // How many ranges a walk side by side takes: a few for a long table, 1
  // (read in one stream) for a short one or without ranges.
  unsigned side_by_side_ranges() const;

 private:
  Corpus() = default;
  bool count_base_lines(TableReader& base, unsigned threads, std::string& problem);
  bool scan_numbers(const CorpusOptions& options, std::string& problem);
  bool read_by_base_lines(const std::function<void(const CorpusLine&)>& on_line, std::string& problem);
  bool read_lines(TableReader& words, const LineRange& range, const std::function<void(const CorpusLine&)>& on_line,
                  std::string& problem, const std::atomic<bool>* stop = nullptr) const;
  bool read_by_numbers(const std::function<void(const CorpusLine&)>& on_line, std::string& problem);
  std::string read_failure() const;

  FileSystem* files_ = nullptr;
  std::unique_ptr<TableReader> words_;
  int number_offset_ = 0, word_offset_ = 0;
  std::string base_table_;
  // With the base-name table: word records and tokens per line.
  std::vector<std::uint16_t> words_per_line_, tokens_per_line_;
  std::uint64_t tokens_ = 0;
  bool lines_known_ = false;
  bool read_ = false;
  bool tokens_in_place_ = true;
  std::size_t block_bytes_ = 0;
};

// walk(r) for r = 0 .. count - 1, each on a thread of its own (the calling
// thread takes 0, and any the system gives no thread for); returns when all
// are done.
void walk_side_by_side(std::size_t count, const std::function<void(std::size_t)>& walk);

// Starts `work` on a thread of its own, kept in `threads`; false when the
// system gives no thread, and the caller then does the work some other way.
bool start_thread(std::vector<std::thread>& threads, std::function<void()> work);
// Tests: the next `count` starts are refused, as by a system out of threads.
void refuse_thread_starts_for_testing(unsigned count);

// The word of a WORD field: its bytes up to the trailing blanks.
std::string_view word_of_field(const char* field, std::size_t width);

}  // namespace wrdfrq::corpus
