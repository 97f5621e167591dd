/*
 * Checks a word list against a words table by counting the listed words in one pass over the text.
 * Listed words are given ids first, tokens are counted by id, and the totals are then brought back
 * to list order and compared with the shown counts.
 */
#include "corpus/listed_counts.h"

#include "corpus/word_ids.h"

namespace wrdfrq::corpus {

// Words without a shown count are passed over: shown 3, none, 5 against counted 3, 1200000, 4
// gives index 2. `counts` must be at least as long as `words`.
std::optional<std::size_t> first_differing(std::span<const ListedWord> words, std::span<const std::uint64_t> counts) {
  for (std::size_t i = 0; i < words.size(); ++i)
    if (words[i].count && *words[i].count != counts[i]) return i;
  return std::nullopt;
}

std::string differing_count_message(std::string_view shown_word, std::optional<std::uint32_t> listed,
                                    std::uint64_t counted, const std::string& words_table) {
  return "the list gives \"" + std::string(shown_word) + "\" the count " +
         (listed ? std::to_string(*listed) : std::string("******")) + " but \"" + words_table + "\" holds it " +
         std::to_string(counted) + " times: the words table is of another run";
}

ListedCounts count_listed_words(const std::string& directory, std::span<const ListedWord> words, FileSystem* files) {
  ListedCounts result;
  CorpusOptions options;
  options.directory = directory;
  options.files = files;
  std::unique_ptr<Corpus> corpus = Corpus::open(options, result.problem);
  if (!corpus) return result;
  WordIds ids(words.size());
  std::vector<std::uint32_t> id_of(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) id_of[i] = ids.add_borrowed(words[i].word);
  std::vector<std::uint64_t> by_id(ids.size());
  const bool read = corpus->read(
      [&](const CorpusLine& line) {
        for (std::string_view token : line.tokens) {
          // Looked up without adding, so unlisted tokens are skipped and ids stay within by_id.
          const std::uint32_t id = ids.find(token);
          if (id != WordIds::kNone) ++by_id[id];
        }
      },
      result.problem);
  // After a failed read the counts stay empty, so partial totals are not handed out.
  if (!read) return result;
  result.counts.resize(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) result.counts[i] = by_id[id_of[i]];
  result.differing = first_differing(words, result.counts);
  if (result.differing) {
    const ListedWord& word = words[*result.differing];
    result.problem = differing_count_message(word.word, word.count, result.counts[*result.differing],
                                             corpus->words_table());
  }
  return result;
}

}  // namespace wrdfrq::corpus
