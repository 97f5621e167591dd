#include "report/program/corpus_pass.h"

#include <algorithm>

#include "corpus/corpus.h"
#include "corpus/line_ids.h"
#include "corpus/listed_counts.h"
#include "report/selection/list_selection.h"

namespace wrdfrq::report {

// What a stretch of the text gives: its listed words' occurrences in the
// parts its positions reach, its strips and its MATTR windows. The whole
// text in one stream is one stretch; ranges walked side by side are one
// each, merged in order.
struct PassTally {
  std::size_t first_part = 0, parts = 0;
  std::vector<std::uint32_t> occurrences;  // listed id x its parts
  std::vector<std::vector<bool>> strips;
  MovingTypeTokenRatio mattr;
  std::size_t part = 0;  // the part of the next token
  std::string problem;
  bool read = false;
};

struct CorpusPass {
  static CorpusReading run(FrequencyList& list, const CorpusRequest& request);
  static unsigned range_count(const corpus::Corpus& stream, const CorpusRequest& request);
  static void start_tally(const CorpusFigures& f, std::size_t first_part, std::size_t parts, PassTally& tally);
  static void tally_line(const CorpusFigures& f, std::uint64_t first_position, std::span<const std::uint32_t> ids,
                         std::span<const std::uint64_t> starts, PassTally& tally);
  static bool tally_as_one_stream(CorpusFigures& f, corpus::Corpus& stream, std::span<const std::uint64_t> starts,
                                  std::string& problem);
  static bool tally_in_ranges(CorpusFigures& f, const corpus::Corpus& stream, unsigned count,
                              std::span<const std::uint64_t> starts, std::string& problem);
};

// How many ranges the words table is walked in, side by side; 1: in one
// stream, the old way. Ranges need every line's end from the base-name
// table, and MATTR's windows across their edges a text of one whole window.
unsigned CorpusPass::range_count(const corpus::Corpus& stream, const CorpusRequest& request) {
  if (!stream.reads_in_ranges() || stream.token_count() < kMattrWindow) return 1;
  return request.ranges != 0 ? request.ranges : stream.side_by_side_ranges();
}

void CorpusPass::start_tally(const CorpusFigures& f, std::size_t first_part, std::size_t parts, PassTally& tally) {
  tally.first_part = tally.part = first_part;
  tally.parts = parts;
  tally.occurrences.assign(static_cast<std::size_t>(f.listed_) * parts, 0);
  tally.strips.assign(f.strips_.size(), std::vector<bool>(kStripPixels, false));
}

void CorpusPass::tally_line(const CorpusFigures& f, std::uint64_t first_position, std::span<const std::uint32_t> ids,
                            std::span<const std::uint64_t> starts, PassTally& tally) {
  std::uint64_t position = first_position - 1;  // from 0
  const std::size_t width = tally.parts;
  std::uint32_t* occurrences = tally.occurrences.data();
  // The word's count in the part of the next token.
  auto count_of = [&](std::uint32_t id) {
    return occurrences + static_cast<std::size_t>(id) * width + (tally.part - tally.first_part);
  };
  // A rarer word's counts are a cache miss: asked for a few tokens ahead.
  constexpr std::size_t kAhead = 6;
  for (std::size_t k = 0; k < ids.size() && k < kAhead; ++k)
    if (ids[k] < f.listed_) __builtin_prefetch(count_of(ids[k]), 1);
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const std::uint32_t id = ids[k];
    if (k + kAhead < ids.size() && ids[k + kAhead] < f.listed_) {
      __builtin_prefetch(count_of(ids[k + kAhead]), 1);
      __builtin_prefetch(&f.strip_slot_[ids[k + kAhead]]);
    }
    while (position >= starts[tally.part + 1]) ++tally.part;
    tally.mattr.add(id);
    if (id < f.listed_) {
      ++*count_of(id);
      if (const std::uint16_t slot = f.strip_slot_[id]) tally.strips[slot - 1][position * kStripPixels / f.tokens_] = true;
    }
    ++position;
  }
}

// The old way: the stream read in order, its lookups on helper threads.
bool CorpusPass::tally_as_one_stream(CorpusFigures& f, corpus::Corpus& stream, std::span<const std::uint64_t> starts,
                                     std::string& problem) {
  PassTally tally;
  start_tally(f, 0, f.part_sizes_.size(), tally);
  corpus::LineIds line_ids(f.ids_, [&](const corpus::CorpusLine& line, std::span<const std::uint32_t> ids) {
    tally_line(f, line.first_position, ids, starts, tally);
  });
  if (!stream.read([&](const corpus::CorpusLine& line) { line_ids.add(line); }, problem)) return false;
  line_ids.finish();
  f.parts_ = std::move(tally.occurrences);
  f.strips_ = std::move(tally.strips);
  f.mattr_ = tally.mattr.value();
  return true;
}

// Each range by a reader and thread of its own, looking up in the listed
// words' table, which no one changes meanwhile; the words the list does not
// hold get ids of the range's own, after the listed ones: only MATTR sees
// them, and there only which tokens are the same word counts.
bool CorpusPass::tally_in_ranges(CorpusFigures& f, const corpus::Corpus& stream, unsigned count,
                                 std::span<const std::uint64_t> starts, std::string& problem) {
  const std::vector<corpus::LineRange> ranges = stream.line_ranges(count);
  std::vector<PassTally> tallies(ranges.size());
  auto part_of = [&](std::uint64_t position) {  // from 0
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin() - 1);
  };
  auto walk = [&](std::size_t r) {
    const corpus::LineRange& range = ranges[r];
    PassTally& tally = tallies[r];
    const std::uint64_t first = range.first_position - 1;
    if (range.tokens == 0)
      start_tally(f, 0, 0, tally);
    else
      start_tally(f, part_of(first), part_of(first + range.tokens - 1) - part_of(first) + 1, tally);
    corpus::WordIds unlisted;
    std::vector<std::uint32_t> ids;
    auto look_up = [&](std::span<const std::string_view> tokens) {
      ids.resize(tokens.size());
      f.ids_.find_each(tokens, ids.data());
      for (std::size_t k = 0; k < tokens.size(); ++k)
        if (ids[k] == corpus::WordIds::kNone) ids[k] = f.listed_ + unlisted.find_or_add(tokens[k]);
      return std::span<const std::uint32_t>(ids);
    };
    if (r > 0) {
      // The window - 1 tokens before the range fill MATTR's first window.
      const corpus::LineRange before = stream.lines_before(range, kMattrWindow - 1);
      std::uint64_t passed = before.tokens > kMattrWindow - 1 ? before.tokens - (kMattrWindow - 1) : 0;
      const bool read = stream.read_range(
          before,
          [&](const corpus::CorpusLine& line) {
            for (const std::uint32_t id : look_up(line.tokens))
              if (passed > 0)
                --passed;
              else
                tally.mattr.add_before(id);
          },
          tally.problem);
      if (!read) return;
    }
    tally.read = stream.read_range(
        range,
        [&](const corpus::CorpusLine& line) { tally_line(f, line.first_position, look_up(line.tokens), starts, tally); },
        tally.problem);
  };
  corpus::walk_side_by_side(ranges.size(), walk);

  // The first range that failed says why, as the stream read in order would.
  for (const PassTally& tally : tallies)
    if (!tally.read) {
      problem = tally.problem;
      return false;
    }
  const std::size_t n = f.part_sizes_.size();
  f.parts_.assign(static_cast<std::size_t>(f.listed_) * n, 0);
  f.strips_.assign(f.strips_.size(), std::vector<bool>(kStripPixels, false));
  MovingTypeTokenRatio& mattr = tallies.front().mattr;
  for (std::size_t r = 0; r < tallies.size(); ++r) {
    const PassTally& tally = tallies[r];
    if (r > 0) mattr.merge(tally.mattr);
    for (std::size_t id = 0; id < f.listed_; ++id)
      for (std::size_t j = 0; j < tally.parts; ++j)
        f.parts_[id * n + tally.first_part + j] += tally.occurrences[id * tally.parts + j];
    for (std::size_t s = 0; s < f.strips_.size(); ++s)
      for (std::size_t pixel = 0; pixel < kStripPixels; ++pixel)
        if (tally.strips[s][pixel]) f.strips_[s][pixel] = true;
  }
  f.mattr_ = mattr.value();
  return true;
}

CorpusReading CorpusPass::run(FrequencyList& list, const CorpusRequest& request) {
  CorpusReading reading;
  FileSystem& files = request.files != nullptr ? *request.files : file_system();
  if (!files.exists(corpus::words_table_path(request.directory))) return reading;
  corpus::CorpusOptions options;
  options.directory = request.directory;
  options.base_name = request.base_name;
  options.files = &files;
  std::unique_ptr<corpus::Corpus> stream = corpus::Corpus::open(options, reading.problem);
  if (!stream) return reading;

  auto figures = std::make_unique<CorpusFigures>();
  CorpusFigures& f = *figures;
  f.words_table_ = stream->words_table();
  f.tokens_ = stream->token_count();
  const std::vector<std::uint64_t> starts = part_starts(f.tokens_);
  f.part_sizes_ = part_sizes(starts);
  const std::size_t n = f.part_sizes_.size();

  // The listed words: the readable ones in list order, then the "******" ones.
  std::vector<corpus::ListedWord> listed;
  listed.reserve(list.entries().size() + list.wide_count_entries().size());
  for (const ListEntry& entry : list.entries()) listed.push_back({list.word(entry), entry.count});
  for (const ListEntry& entry : list.wide_count_entries()) listed.push_back({list.word(entry), std::nullopt});
  f.ids_ = corpus::WordIds(listed.size());
  std::vector<std::uint32_t> id_of(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) id_of[i] = f.ids_.add_borrowed(listed[i].word);
  f.listed_ = static_cast<std::uint32_t>(f.ids_.size());

  // The plotted words are among the first words of the list and the
  // "******" ones, whatever the recount gives them.
  {
    WordDecoder decoder(request.encoding);
    auto is_shown = [&](std::string_view word) {
      return !request.words_only || !is_non_word_word(decoder.decode(word), request.encoding);
    };
    f.strip_slot_.assign(f.listed_, 0);
    auto plot = [&](std::uint32_t id) {
      if (f.strip_slot_[id] != 0 || f.strips_.size() == UINT16_MAX) return;
      f.strips_.emplace_back(kStripPixels, false);
      f.strip_slot_[id] = static_cast<std::uint16_t>(f.strips_.size());
    };
    std::size_t taken = 0;
    for (std::size_t i = 0; i < list.entries().size() && taken < kPlotWords; ++i)
      if (is_shown(listed[i].word)) {
        plot(id_of[i]);
        ++taken;
      }
    for (std::size_t i = list.entries().size(); i < listed.size(); ++i)
      if (is_shown(listed[i].word)) plot(id_of[i]);
  }

  const unsigned ranges = range_count(*stream, request);
  const bool read = ranges > 1 ? tally_in_ranges(f, *stream, ranges, starts, reading.problem)
                               : tally_as_one_stream(f, *stream, starts, reading.problem);
  if (!read) return reading;

  std::vector<std::uint64_t> counts(listed.size(), 0);
  for (std::size_t i = 0; i < listed.size(); ++i)
    for (std::size_t j = 0; j < n; ++j) counts[i] += f.parts_[static_cast<std::size_t>(id_of[i]) * n + j];
  if (std::optional<std::size_t> differing = corpus::first_differing(listed, counts)) {
    reading.problem = corpus::differing_count_message(word_plain(listed[*differing].word, request.encoding),
                                                      listed[*differing].count, counts[*differing],
                                                      f.words_table_);
    return reading;
  }
  const std::size_t wide = list.wide_count_entries().size();
  if (wide > 0) {
    std::vector<std::uint32_t> true_counts(counts.end() - static_cast<std::ptrdiff_t>(wide), counts.end());
    list.take_wide_counts(true_counts);
    f.recounted_ = wide;
  }
  reading.figures = std::move(figures);
  return reading;
}

CorpusReading read_corpus_figures(FrequencyList& list, const CorpusRequest& request) {
  return CorpusPass::run(list, request);
}

}  // namespace wrdfrq::report
