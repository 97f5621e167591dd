#include "report/program/corpus_views.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "corpus/corpus.h"
#include "corpus/line_ids.h"
#include "corpus/listed_counts.h"
#include "corpus/ngram_counter.h"
#include "corpus/record_sorter.h"
#include "corpus/record_spill.h"
#include "corpus/word_ids.h"
#include "report/figures/association.h"
#include "report/figures/dispersion.h"
#include "report/lists/typed_words.h"
#include "report/render/view_tables.h"
#include "report/selection/list_selection.h"
#include "values/bytes.h"

namespace wrdfrq::report {

namespace {

constexpr std::uint64_t kDefaultNgramMinimum = 2;
constexpr std::uint64_t kDefaultCollocateMinimum = 3;
// The n-gram sorts' memory for a run (of the 512 MB the report may take):
// a text of 160 MB sorts its bigrams in two or three runs.
constexpr std::size_t kNgramSortBytes = std::size_t{160} << 20;

// The text of the view: the tokens line by line with a dense id each, the
// frequency of every word, and whether a word is a non-word for
// --words-only; the list's counts checked at the end.
class ViewText {
 public:
  ViewText(FrequencyList& list, WordEncoding encoding, bool words_only, const ViewLimits& limits)
      : encoding_(encoding), words_only_(words_only), decoder_(encoding), limits_(limits) {
    for (const ListEntry& entry : list.entries()) listed_.push_back({list.word(entry), entry.count});
    for (const ListEntry& entry : list.wide_count_entries()) listed_.push_back({list.word(entry), std::nullopt});
    ids_ = corpus::WordIds(listed_.size());
    for (const corpus::ListedWord& word : listed_) id_of_.push_back(ids_.add_borrowed(word.word));
  }

  corpus::WordIds& ids() { return ids_; }
  std::uint64_t frequency(std::uint32_t id) const { return id < counts_.size() ? counts_[id] : 0; }
  bool excluded(std::uint32_t id) {
    if (!words_only_) return false;
    if (id >= non_word_.size()) non_word_.resize(std::max<std::size_t>(id + 1, non_word_.size() * 2), -1);
    if (non_word_[id] < 0) non_word_[id] = is_non_word_word(decoder_.decode(ids_.word(id)), encoding_) ? 1 : 0;
    return non_word_[id] == 1;
  }
  WordDecoder& decoder() { return decoder_; }

  using OnLine = std::function<void(const corpus::CorpusLine&, const std::vector<std::uint32_t>&)>;

  // Reads the text; on_line gets each line and its tokens' ids.
  bool read(corpus::Corpus& text, const OnLine& on_line, std::string& problem) {
    std::vector<std::uint32_t> line_ids;
    corpus::LineIds resolver(ids_, [&](const corpus::CorpusLine& line, std::span<const std::uint32_t> ids) {
      line_ids.assign(ids.begin(), ids.end());
      for (const std::uint32_t id : ids) {
        if (id >= counts_.size()) counts_.resize(std::max<std::size_t>(id + 1, counts_.size() * 2), 0);
        ++counts_[id];
      }
      on_line(line, line_ids);
    });
    if (!text.read([&](const corpus::CorpusLine& line) { resolver.add(line); }, problem)) return false;
    resolver.finish();
    return listed_counts_agree(text, problem);
  }

  // As read(), for a view that looks only at the lines holding `word` (an
  // id held already): on_line may get those lines alone, and the words the
  // list does not hold then have ids only where those lines hold them, and
  // no frequency. The fast path: the words table walked in ranges side by
  // side, each range on a thread of its own only looking up (in a copy of
  // the table, as the calling thread adds words to it) and counting the
  // listed words, its lines that hold the word handed to the calling
  // thread, which gives them to on_line in order as they come; the ranges
  // ahead of the one handed on wait while limits_.kept_lines_bytes are kept.
  // read() where the table cannot be walked so.
  bool read_lines_holding(corpus::Corpus& text, std::uint32_t word, const OnLine& on_line, std::string& problem) {
    const unsigned count =
        limits_.corpus_ranges != 0 && text.reads_in_ranges() ? limits_.corpus_ranges : text.side_by_side_ranges();
    if (count <= 1) return read(text, on_line, problem);
    const std::vector<corpus::LineRange> ranges = text.line_ranges(count);
    const std::size_t held = ids_.size();
    const corpus::WordIds lookups = ids_.borrowed_copy();
    KeptLinesHandOver hand_over(ranges.size(), limits_.kept_lines_bytes);
    std::vector<Walk> walks(ranges.size());
    // Stopped and joined however this ends.
    struct Walkers {
      KeptLinesHandOver& hand_over;
      std::vector<std::thread> threads;
      void join() {
        hand_over.stop();
        for (std::thread& walker : threads)
          if (walker.joinable()) walker.join();
      }
      ~Walkers() { join(); }
    } walkers{hand_over, {}};
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      const bool started = corpus::start_thread(walkers.threads, [&, r] {
        Walk& walk = walks[r];
        walk.counts.assign(held, 0);
        std::vector<std::uint32_t> ids;
        KeptLines lines;
        walk.read = text.read_range(
            ranges[r],
            [&](const corpus::CorpusLine& line) {
              ids.resize(line.tokens.size());
              lookups.find_each(line.tokens, ids.data());
              bool holds = false;
              for (const std::uint32_t id : ids)
                if (id != corpus::WordIds::kNone) {
                  ++walk.counts[id];
                  holds = holds || id == word;
                }
              if (!holds) return;
              lines.keep(line, ids);
              if (lines.bytes() >= kKeptLinesChunk) hand_over.put(r, std::move(lines));
            },
            walk.problem, hand_over.stopped());
        hand_over.put(r, std::move(lines));
        hand_over.end(r);
      });
      if (!started) {
        // No thread for this range: nothing is handed on yet, so the walks
        // begun are stopped and the text read in one stream instead.
        walkers.join();
        return read(text, on_line, problem);
      }
    }
    // The lines in order, each range's as they come.
    std::vector<std::uint32_t> line_ids;
    std::vector<std::string_view> tokens;
    std::size_t failed = ranges.size();
    for (std::size_t r = 0; r < ranges.size() && failed == ranges.size(); ++r) {
      while (std::optional<KeptLines> lines = hand_over.take(r)) {
        std::size_t unheld = 0;
        for (const KeptLines::Line& line : lines->lines) {
          line_ids.assign(lines->ids.begin() + static_cast<std::ptrdiff_t>(line.first_token),
                          lines->ids.begin() + static_cast<std::ptrdiff_t>(line.first_token + line.tokens));
          tokens.clear();
          for (std::uint32_t& id : line_ids) {
            if (id == corpus::WordIds::kNone) id = ids_.find_or_add(lines->unheld_word(unheld++));
            tokens.push_back(ids_.word(id));
          }
          on_line(corpus::CorpusLine{line.number, line.first_position, tokens}, line_ids);
        }
      }
      // The walk has ended (take() saw it under the lock): its outcome is there.
      if (!walks[r].read) failed = r;
    }
    walkers.join();  // after a range that failed, the others stop at their next line
    if (failed < ranges.size()) {
      problem = walks[failed].problem;  // the first range that failed, as the stream in order says
      return false;
    }
    counts_.assign(held, 0);
    for (const Walk& walk : walks)
      for (std::size_t id = 0; id < held; ++id) counts_[id] += walk.counts[id];
    return listed_counts_agree(text, problem);
  }

 private:
  // Some lines of a range that hold the word: their tokens' ids, a word not
  // held yet as kNone with its bytes in `unheld`. Handed on about this many
  // bytes at a time.
  static constexpr std::size_t kKeptLinesChunk = std::size_t{1} << 16;
  struct KeptLines {
    struct Line {
      std::uint64_t number, first_position;
      std::size_t first_token, tokens;
    };
    std::vector<Line> lines;
    std::vector<std::uint32_t> ids;
    std::string unheld;
    std::vector<std::uint32_t> unheld_ends;

    std::size_t bytes() const {
      return lines.size() * sizeof(Line) + ids.size() * 4 + unheld.size() + unheld_ends.size() * 4;
    }
    void keep(const corpus::CorpusLine& line, std::span<const std::uint32_t> found) {
      lines.push_back({line.number, line.first_position, ids.size(), found.size()});
      ids.insert(ids.end(), found.begin(), found.end());
      for (std::size_t k = 0; k < found.size(); ++k)
        if (found[k] == corpus::WordIds::kNone) {
          unheld += line.tokens[k];
          unheld_ends.push_back(static_cast<std::uint32_t>(unheld.size()));
        }
    }
    std::string_view unheld_word(std::size_t i) const {
      const std::uint32_t begin = i == 0 ? 0 : unheld_ends[i - 1];
      return std::string_view(unheld).substr(begin, unheld_ends[i] - begin);
    }
  };
  // What one range's walk gives besides its lines.
  struct Walk {
    std::vector<std::uint32_t> counts;  // per id held before the walk
    std::string problem;
    bool read = false;
  };
  // The ranges' lines on their way to the calling thread, range after
  // range. Memory: the range being taken never waits; the ranges after it
  // wait while `bound` bytes of lines are kept, until it moves on.
  class KeptLinesHandOver {
   public:
    KeptLinesHandOver(std::size_t ranges, std::size_t bound) : queues_(ranges), bound_(bound) {}
    // On range r's thread: `lines` handed on (none when empty), waiting
    // first while too much is kept and r is not the range being taken.
    void put(std::size_t r, KeptLines&& lines) {
      if (lines.lines.empty()) return;
      const std::size_t bytes = lines.bytes();
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return r == taking_ || kept_ + bytes <= bound_ || stopped_; });
      kept_ += bytes;
      queues_[r].lines.push_back(std::move(lines));
      lines = KeptLines{};
      changed_.notify_all();
    }
    void end(std::size_t r) {
      std::lock_guard<std::mutex> lock(mutex_);
      queues_[r].ended = true;
      changed_.notify_all();
    }
    // On the calling thread: range r's next lines, none once it has ended.
    std::optional<KeptLines> take(std::size_t r) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (taking_ != r) {
        taking_ = r;
        changed_.notify_all();  // its walk waits no more
      }
      changed_.wait(lock, [&] { return !queues_[r].lines.empty() || queues_[r].ended; });
      if (queues_[r].lines.empty()) return std::nullopt;
      KeptLines lines = std::move(queues_[r].lines.front());
      queues_[r].lines.pop_front();
      kept_ -= lines.bytes();
      changed_.notify_all();
      return lines;
    }
    // The walks still going end before their next line, and wait no more.
    void stop() {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      changed_.notify_all();
    }
    const std::atomic<bool>* stopped() const { return &stopped_; }

   private:
    struct Queue {
      std::deque<KeptLines> lines;
      bool ended = false;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Queue> queues_;
    std::size_t bound_, kept_ = 0, taking_ = 0;
    std::atomic<bool> stopped_{false};
  };

  // Every listed word counted in the table as the list counts it.
  bool listed_counts_agree(const corpus::Corpus& text, std::string& problem) const {
    std::vector<std::uint64_t> listed_counts;
    for (std::uint32_t id : id_of_) listed_counts.push_back(frequency(id));
    if (std::optional<std::size_t> differing = corpus::first_differing(listed_, listed_counts)) {
      problem = corpus::differing_count_message(word_plain(listed_[*differing].word, encoding_),
                                                listed_[*differing].count, listed_counts[*differing],
                                                text.words_table());
      return false;
    }
    return true;
  }

  WordEncoding encoding_;
  bool words_only_;
  WordDecoder decoder_;
  ViewLimits limits_;
  std::vector<corpus::ListedWord> listed_;
  std::vector<std::uint32_t> id_of_;
  corpus::WordIds ids_;
  std::vector<std::uint64_t> counts_;
  std::vector<signed char> non_word_;
};

int commit_view(OutputSet& files, std::ostream& err) {
  if (std::optional<OutputFailure> failure = files.commit()) {
    err << kProgramName << ": cannot write " << failure->what << " \"" << failure->path << "\": " << failure->why()
        << "; no file was replaced\n";
    return kExitNotWritten;
  }
  return kExitDone;
}

// --- Concordance --------------------------------------------------------

// One line of the concordance as the spill keeps it: its place, the
// display cells its left context takes, and the ids of its contexts (L1,
// L2, ... then R1, R2, ...; `context` places each side).
class KwicRecord {
 public:
  explicit KwicRecord(std::size_t context) : context_(context), bytes_(kIdsOffset + 8 * context) {}
  std::size_t size() const { return bytes_.size(); }
  char* data() { return bytes_.data(); }
  // The record's fields, read from `at` (a record of this shape).
  struct View {
    const char* at;
    std::size_t context;
    std::uint64_t position() const { return load<std::uint64_t>(kPositionOffset); }
    std::uint64_t line() const { return load<std::uint64_t>(kLineOffset); }
    std::uint32_t left_cells() const { return load<std::uint32_t>(kCellsOffset); }
    std::vector<std::uint32_t> left() const { return ids(load<std::uint16_t>(kLeftOffset), 0); }
    std::vector<std::uint32_t> right() const { return ids(load<std::uint16_t>(kRightOffset), context); }
    // One side's tokens read outward (L1, L2, ... or R1, R2, ...), in place.
    std::size_t side_count(KwicOrder side) const {
      return load<std::uint16_t>(side == KwicOrder::left ? kLeftOffset : kRightOffset);
    }
    std::uint32_t side_id(KwicOrder side, std::size_t i) const {
      return load<std::uint32_t>(kIdsOffset + 4 * ((side == KwicOrder::left ? 0 : context) + i));
    }
    template <class T>
    T load(std::size_t offset) const {
      T value;
      std::memcpy(&value, at + offset, sizeof value);
      return value;
    }
    std::vector<std::uint32_t> ids(std::size_t count, std::size_t from) const {
      std::vector<std::uint32_t> out(count);
      if (count > 0) std::memcpy(out.data(), at + kIdsOffset + 4 * from, 4 * count);
      return out;
    }
  };
  void set(std::uint64_t position, std::uint64_t line, std::uint32_t left_cells, const std::vector<std::uint32_t>& left,
           const std::vector<std::uint32_t>& right) {
    const std::uint16_t left_count = static_cast<std::uint16_t>(left.size());
    const std::uint16_t right_count = static_cast<std::uint16_t>(right.size());
    std::memcpy(data() + kPositionOffset, &position, 8);
    std::memcpy(data() + kLineOffset, &line, 8);
    std::memcpy(data() + kLeftOffset, &left_count, 2);
    std::memcpy(data() + kRightOffset, &right_count, 2);
    std::memcpy(data() + kCellsOffset, &left_cells, 4);
    // An empty context's data() may be null, which memcpy must not get.
    if (!left.empty()) std::memcpy(data() + kIdsOffset, left.data(), 4 * left.size());
    if (!right.empty()) std::memcpy(data() + kIdsOffset + 4 * context_, right.data(), 4 * right.size());
  }

 private:
  static constexpr std::size_t kPositionOffset = 0, kLineOffset = 8, kLeftOffset = 16, kRightOffset = 18,
                               kCellsOffset = 20, kIdsOffset = 24;
  std::size_t context_;
  std::vector<char> bytes_;
};

// Each word's place in the words' byte order.
std::vector<std::uint32_t> byte_order_places(const corpus::WordIds& words) {
  std::vector<std::uint32_t> by_bytes(words.size()), place(words.size());
  for (std::uint32_t id = 0; id < by_bytes.size(); ++id) by_bytes[id] = id;
  std::sort(by_bytes.begin(), by_bytes.end(),
            [&](std::uint32_t a, std::uint32_t b) { return words.word(a) < words.word(b); });
  for (std::uint32_t at = 0; at < by_bytes.size(); ++at) place[by_bytes[at]] = at;
  return place;
}

// The concordance's lines ordered by one side, its words read outward in
// their byte order, a shorter side first where it is the longer's start,
// ties in text order. The lines still in memory are sorted there; lines
// that went to the temporary file are sorted in bounded memory, keyed by
// the words' places (each place + 1, 0 past the side's end).
class KwicOrdering {
 public:
  KwicOrdering(corpus::RecordSpill& found, const corpus::WordIds& words, KwicOrder side, std::size_t context)
      : found_(found), words_(words), side_(side), context_(context) {}

  // The fast path: no line went to the file, so all are sorted where they
  // are held; the sort through the file is its fallback.
  bool sorts_in_memory() const { return !found_.spilled(); }

  // False when the temporary file failed.
  bool sort(std::size_t sort_bytes) {
    found_.rewind();
    if (sorts_in_memory()) {
      for (const char* at = found_.next(); at != nullptr; at = found_.next()) held_.push_back(at);
      std::stable_sort(held_.begin(), held_.end(), [&](const char* a, const char* b) { return less(a, b); });
      return true;
    }
    const std::vector<std::uint32_t> place = byte_order_places(words_);
    ntx::SortLimits limits;
    limits.memory_bytes = sort_bytes;
    sorter_ = std::make_unique<corpus::RecordSorter>(4 * context_, record_bytes(), found_.size(), file_system(),
                                                     limits);
    for (const char* at = found_.next(); at != nullptr; at = found_.next()) {
      const KwicRecord::View hit{at, context_};
      auto* key = reinterpret_cast<std::uint8_t*>(sorter_->key_slot());
      const std::size_t count = hit.side_count(side_);
      for (std::size_t i = 0; i < context_; ++i)
        wrdfrq::put_be32(key + 4 * i, i < count ? place[hit.side_id(side_, i)] + 1 : 0);
      if (!sorter_->add(at)) return false;
    }
    if (found_.failed()) return false;
    found_.release();  // the sort holds every line now
    return sorter_->finish();
  }
  // The lines in order, then null (the end, or a failure: failed()).
  const char* next() {
    if (sorter_) return sorter_->next();
    return next_held_ < held_.size() ? held_[next_held_++] : nullptr;
  }
  bool failed() const { return sorter_ && sorter_->failed(); }

 private:
  std::size_t record_bytes() const { return KwicRecord(context_).size(); }
  bool less(const char* a, const char* b) const {
    const KwicRecord::View x{a, context_}, y{b, context_};
    const std::size_t x_count = x.side_count(side_), y_count = y.side_count(side_);
    for (std::size_t i = 0; i < x_count && i < y_count; ++i) {
      const std::string_view u = words_.word(x.side_id(side_, i)), v = words_.word(y.side_id(side_, i));
      if (u != v) return u < v;
    }
    return x_count < y_count;
  }

  corpus::RecordSpill& found_;
  const corpus::WordIds& words_;
  KwicOrder side_;
  std::size_t context_;
  std::vector<const char*> held_;
  std::size_t next_held_ = 0;
  std::unique_ptr<corpus::RecordSorter> sorter_;
};

int run_kwic(const ReportOptions& options, const std::string& list_file, ViewText& view, corpus::Corpus& text,
             const std::string& node, std::ostream& out, std::ostream& err, OutputHost& host,
             const ViewLimits& limits) {
  const std::uint32_t node_id = view.ids().find_or_add(node);
  const bool node_left_out = view.excluded(node_id);
  WordDecoder& words = view.decoder();
  auto joined = [&](const std::vector<std::uint32_t>& ids, bool reversed) {
    std::string shown;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i) shown += ' ';
      words.append_plain(view.ids().word(ids[reversed ? ids.size() - 1 - i : i]), shown);
    }
    return shown;
  };
  // A left context wider than the column keeps its end, next to the node.
  const std::size_t most_cells = options.context * kCellsPerContextToken;
  KwicRecord record(options.context);
  corpus::RecordSpill found(record.size(), limits.kwic_memory_bytes, file_system());
  const std::string node_shown = words.plain(node);
  // In text order the table's rows are written as the lines come, so that
  // its workbook is written beside the walk; standard output, which needs
  // the widest left context, and the other orders come after.
  const bool rows_as_found = options.order == KwicOrder::position;
  OutputSet files(host);
  TableSink* table = files.begin_table(beside(list_file, kKwicTableName), "the concordance", kKwicTable);
  std::size_t width = 0;
  std::vector<std::uint32_t> left, right;
  std::string problem, row;
  const bool read = view.read_lines_holding(
      text, node_id,
      [&](const corpus::CorpusLine& line, const std::vector<std::uint32_t>& ids) {
        if (node_left_out) return;
        for (std::size_t k = 0; k < ids.size(); ++k) {
          if (ids[k] != node_id) continue;
          left.clear();
          right.clear();
          for (std::size_t j = k; j-- > 0 && left.size() < options.context;)
            if (!view.excluded(ids[j])) left.push_back(ids[j]);
          for (std::size_t j = k + 1; j < ids.size() && right.size() < options.context; ++j)
            if (!view.excluded(ids[j])) right.push_back(ids[j]);
          const std::string whole_left = joined(left, true);
          const std::size_t cells = display_cells(keep_end_within(whole_left, most_cells));
          width = std::max(width, cells);
          record.set(line.first_position + k, line.number, static_cast<std::uint32_t>(cells), left, right);
          found.add(record.data());
          if (rows_as_found && table != nullptr) {
            row.clear();
            append_kwic_row(row, line.first_position + k, line.number, whole_left, node_shown, joined(right, false));
            table->add_row(row);
          }
        }
      },
      problem);
  if (!read) {
    err << kProgramName << ": " << problem << "\n";
    return kExitBadInput;
  }
  if (found.failed()) {
    err << kProgramName << ": the concordance of \"" << node_shown
        << "\" could not be kept: the temporary file in $TMPDIR (else /tmp) failed\n";
    return kExitNotWritten;
  }

  // The order: text order as kept, or by a side.
  std::optional<KwicOrdering> ordering;
  if (options.order != KwicOrder::position) {
    ordering.emplace(found, view.ids(), options.order, options.context);
    if (!ordering->sort(limits.kwic_sort_bytes)) {
      err << kProgramName << ": the concordance of \"" << node_shown
          << "\" could not be sorted: the temporary file in $TMPDIR (else /tmp) failed\n";
      return kExitNotWritten;
    }
  }

  // In text order every row is in the table now: its workbook is finished
  // while standard output is written.
  if (rows_as_found && table != nullptr) files.end_rows(table);
  std::string shown;
  found.rewind();
  for (;;) {
    const char* at = ordering ? ordering->next() : found.next();
    if (at == nullptr) break;
    const KwicRecord::View hit{at, options.context};
    const std::string whole_left = joined(hit.left(), true);
    const std::string right_shown = joined(hit.right(), false);
    shown.clear();
    append_kwic_line(shown, keep_end_within(whole_left, most_cells), width, node_shown, right_shown);
    out << shown;
    if (table != nullptr && !rows_as_found) {
      row.clear();
      append_kwic_row(row, hit.position(), hit.line(), whole_left, node_shown, right_shown);
      table->add_row(row);
    }
  }
  out.flush();
  if (found.failed() || (ordering && ordering->failed())) {
    err << kProgramName << ": the concordance of \"" << node_shown
        << "\" could not be read back: the temporary file in $TMPDIR (else /tmp) failed\n";
    return kExitNotWritten;
  }
  if (found.size() == 0)
    err << kProgramName << ": \"" << node_shown << "\" "
        << (node_left_out ? "is a punctuation or symbol word, which --words-only leaves out"
                          : "is not in \"" + text.words_table() + "\"")
        << "\n";
  return commit_view(files, err);
}

// --- N-grams ------------------------------------------------------------

int run_ngrams(const ReportOptions& options, const std::string& list_file, ViewText& view, corpus::Corpus& text,
               std::ostream& out, std::ostream& err, OutputHost& host) {
  const std::vector<std::uint64_t> starts = part_starts(text.token_count());
  ntx::SortLimits limits;
  limits.memory_bytes = kNgramSortBytes;
  corpus::NgramCounter counter(options.ngram_length, starts, file_system(), limits);
  std::string problem;
  const bool read = view.read(
      text,
      [&](const corpus::CorpusLine& line, const std::vector<std::uint32_t>& ids) {
        if (!options.words_only) {
          counter.add_line(ids, line.first_position);
          return;
        }
        std::unique_ptr<bool[]> flags(new bool[ids.size()]);
        for (std::size_t k = 0; k < ids.size(); ++k) flags[k] = view.excluded(ids[k]);
        counter.add_line(ids, line.first_position, std::span<const bool>(flags.get(), ids.size()));
      },
      problem);
  if (!read) {
    err << kProgramName << ": " << problem << "\n";
    return kExitBadInput;
  }
  const auto min_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      options.min_count.value_or(kDefaultNgramMinimum), std::numeric_limits<std::uint32_t>::max()));
  if (!counter.finish(min_count, view.ids())) {
    err << kProgramName << ": the n-grams could not be sorted: the temporary file in $TMPDIR (else /tmp) failed\n";
    return kExitNotWritten;
  }
  out << options.ngram_length << "-gram instances: " << counter.instances() << "\n";
  out << options.ngram_length << "-gram types: " << counter.types() << "\n";

  OutputSet files(host);
  const std::string table_path = beside(list_file, ngram_table_name(options.ngram_length));
  TableSink* table = files.begin_table(table_path, "the n-gram table", kNgramTable);
  std::vector<std::uint64_t> sizes = counter.part_instances();
  corpus::RankedNgram ngram;
  std::string line, shown;
  std::uint64_t rank = 0;
  WordDecoder& words = view.decoder();
  while (counter.next(ngram)) {
    ++rank;
    shown.clear();
    for (std::size_t w = 0; w < ngram.words.size(); ++w) {
      if (w) shown += ' ';
      words.append_plain(ngram.words[w], shown);
    }
    const Dispersion spread =
        dispersion(std::span<const std::uint32_t>(ngram.parts.data(), sizes.size()), sizes);
    line.clear();
    append_ngram_row(line, rank, shown, ngram.count, counter.instances(), spread);
    if (table != nullptr) table->add_row(line);
    if (rank <= kTopShown) out << line << '\n';
  }
  if (counter.failed()) {
    err << kProgramName << ": the n-grams could not be sorted: the temporary file in $TMPDIR (else /tmp) failed\n";
    return kExitNotWritten;
  }
  out.flush();
  return commit_view(files, err);
}

// --- Collocates ---------------------------------------------------------

struct CollocateCell {
  std::uint64_t observed = 0, left = 0, right = 0;
};

int run_collocates(const ReportOptions& options, const std::string& list_file, ViewText& view,
                   corpus::Corpus& text, const std::string& node, std::ostream& out, std::ostream& err,
                   OutputHost& host) {
  const std::uint32_t node_id = view.ids().find_or_add(node);
  const bool node_left_out = view.excluded(node_id);
  std::unordered_map<std::uint32_t, CollocateCell> cells;
  std::uint64_t span_positions = 0;
  std::vector<char> taken;
  std::string problem;
  const bool read = view.read(
      text,
      [&](const corpus::CorpusLine&, const std::vector<std::uint32_t>& ids) {
        if (node_left_out) return;
        bool any = false;
        for (std::size_t k = 0; k < ids.size() && !any; ++k) any = ids[k] == node_id;
        if (!any) return;
        taken.assign(ids.size(), 0);
        auto take = [&](std::size_t j, bool left) {
          if (taken[j]) return;
          taken[j] = 1;
          ++span_positions;
          CollocateCell& cell = cells[ids[j]];
          ++cell.observed;
          ++(left ? cell.left : cell.right);
        };
        for (std::size_t k = 0; k < ids.size(); ++k) {
          if (ids[k] != node_id) continue;
          std::size_t counted = 0;
          for (std::size_t j = k; j-- > 0 && counted < options.span_left;)
            if (!view.excluded(ids[j])) {
              ++counted;
              take(j, true);
            }
          counted = 0;
          for (std::size_t j = k + 1; j < ids.size() && counted < options.span_right; ++j)
            if (!view.excluded(ids[j])) {
              ++counted;
              take(j, false);
            }
        }
      },
      problem);
  if (!read) {
    err << kProgramName << ": " << problem << "\n";
    return kExitBadInput;
  }
  const std::uint64_t minimum = options.min_count.value_or(kDefaultCollocateMinimum);
  const std::uint64_t node_frequency = view.frequency(node_id);
  struct Row {
    std::uint32_t id;
    CollocateCell cell;
    Association measures;
  };
  std::vector<Row> rows;
  for (const auto& [id, cell] : cells)
    if (cell.observed >= minimum)
      rows.push_back({id, cell,
                      associate(cell.observed, span_positions, view.frequency(id), node_frequency,
                                text.token_count())});
  std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    if (a.measures.log_dice != b.measures.log_dice) return a.measures.log_dice > b.measures.log_dice;
    return view.ids().word(a.id) < view.ids().word(b.id);
  });

  WordDecoder& words = view.decoder();
  const std::string node_shown = words.plain(node);
  OutputSet files(host);
  TableSink* table = files.begin_table(beside(list_file, kCollocateTableName), "the collocate table", kCollocateTable);
  out << "collocates of " << node_shown << ": frequency " << node_frequency << ", span " << options.span_left << ":"
      << options.span_right << ", " << span_positions << " span positions\n";
  if (!rows.empty()) out << kCollocateHeader;
  std::string line;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    line.clear();
    append_collocate_row(line, words.plain(view.ids().word(row.id)),
                         {row.cell.observed, row.cell.left, row.cell.right, view.frequency(row.id)}, row.measures);
    if (table != nullptr) table->add_row(line);
    if (i < kTopShown) out << line << '\n';
  }
  out.flush();
  if (node_frequency == 0 || node_left_out)
    err << kProgramName << ": \"" << node_shown << "\" "
        << (node_left_out ? "is a punctuation or symbol word, which --words-only leaves out"
                          : "is not in \"" + text.words_table() + "\"")
        << "\n";
  return commit_view(files, err);
}

}  // namespace

int run_view(const ReportOptions& options, const std::string& list_file, FrequencyList& list, std::ostream& out,
             std::ostream& err, OutputHost& host, const ViewLimits& limits) {
  const WordEncoding encoding = choose_encoding(list);
  std::string node;
  if ((options.mode == ReportMode::kwic || options.mode == ReportMode::collocates) &&
      !word_in_list_encoding(options.node, encoding, node)) {
    err << kProgramName << ": \"" << options.node << "\" cannot be written in the list's encoding ("
        << encoding_name(encoding) << ")\n";
    return kExitBadInput;
  }
  corpus::CorpusOptions corpus_options;
  corpus_options.directory = beside(list_file, "");
  corpus_options.base_name = options.text_base;
  corpus_options.line_ends_required = true;
  std::string problem;
  std::unique_ptr<corpus::Corpus> text = corpus::Corpus::open(corpus_options, problem);
  if (!text) {
    err << kProgramName << ": " << problem << "\n";
    return kExitBadInput;
  }
  ViewText view(list, encoding, options.words_only, limits);
  switch (options.mode) {
    case ReportMode::kwic:
      return run_kwic(options, list_file, view, *text, node, out, err, host, limits);
    case ReportMode::ngrams:
      return run_ngrams(options, list_file, view, *text, out, err, host);
    case ReportMode::collocates:
      return run_collocates(options, list_file, view, *text, node, out, err, host);
    case ReportMode::plain:
      break;
  }
  return kExitBadInput;
}

}  // namespace wrdfrq::report
