#include "report/program/corpus_pass.h"

#include "corpus/corpus.h"
#include "corpus/line_ids.h"
#include "corpus/listed_counts.h"
#include "report/selection/list_selection.h"

namespace wrdfrq::report {

struct CorpusPass {
  static CorpusReading run(FrequencyList& list, const CorpusRequest& request);
};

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
  f.parts_.assign(static_cast<std::size_t>(f.listed_) * n, 0);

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

  MovingTypeTokenRatio mattr;
  std::size_t part = 0;
  corpus::LineIds line_ids(f.ids_, [&](const corpus::CorpusLine& line, std::span<const std::uint32_t> ids) {
        std::uint64_t position = line.first_position - 1;  // from 0
        // A rarer word's counts are a cache miss: asked for a few tokens ahead.
        constexpr std::size_t kAhead = 6;
        for (std::size_t k = 0; k < ids.size() && k < kAhead; ++k)
          if (ids[k] < f.listed_) __builtin_prefetch(&f.parts_[static_cast<std::size_t>(ids[k]) * n + part], 1);
        for (std::size_t k = 0; k < ids.size(); ++k) {
          const std::uint32_t id = ids[k];
          if (k + kAhead < ids.size() && ids[k + kAhead] < f.listed_) {
            __builtin_prefetch(&f.parts_[static_cast<std::size_t>(ids[k + kAhead]) * n + part], 1);
            __builtin_prefetch(&f.strip_slot_[ids[k + kAhead]]);
          }
          while (position >= starts[part + 1]) ++part;
          mattr.add(id);
          if (id < f.listed_) {
            ++f.parts_[static_cast<std::size_t>(id) * n + part];
            if (const std::uint16_t slot = f.strip_slot_[id])
              f.strips_[slot - 1][position * kStripPixels / f.tokens_] = true;
          }
          ++position;
        }
      });
  const bool read = stream->read([&](const corpus::CorpusLine& line) { line_ids.add(line); }, reading.problem);
  if (!read) return reading;
  line_ids.finish();
  f.mattr_ = mattr.value();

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
