// Two corpora compared: which words one list has notably more or less often
// than a reference list, by the log-likelihood statistic G2.
//
// For a word with count a here and b in the reference, where c and d are the
// sums of the readable counts of the two lists: E1 = c(a+b)/(c+d),
// E2 = d(a+b)/(c+d), G2 = 2 [a ln(a/E1) + b ln(b/E2)] (natural logarithm, a
// term 0 when its count is 0). A word counted ****** in either list is left
// out on both sides, and c and d lose its readable counts. The log ratio is log2((a/c) / (b/d)) with a
// zero count, and only a zero count, taken as 0.5. The direction is "+" when
// a/c > b/d, "-" when below, "=" when equal. The p value, the correction
// and the other figures of each word: report/keyword_statistics.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/figures/keyword_statistics.h"
#include "report/lists/frequency_list.h"
#include "report/lists/word_display.h"

namespace wrdfrq::report {

double log_likelihood(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d);
double log_ratio(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d);
char direction(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d);

// One side of the comparison: a list with the encoding its page shows it in.
struct ComparedList {
  const FrequencyList& list;
  WordEncoding encoding;
};

// The words of one list as compared: the words themselves, or converted to
// UTF-8 from GB18030; by the list's readable entries in order.
class ComparisonKeys {
 public:
  ComparisonKeys(const ComparedList& side, bool as_code_points);
  std::string_view key(std::uint32_t entry) const {
    if (offsets_.empty()) return list_->word(list_->entries()[entry]);
    return std::string_view(converted_).substr(offsets_[entry], offsets_[entry + 1] - offsets_[entry]);
  }
  std::uint32_t count(std::uint32_t entry) const { return list_->entries()[entry].count; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(list_->entries().size()); }

 private:
  const FrequencyList* list_;
  std::string converted_;
  std::vector<std::uint32_t> offsets_;  // size() + 1 of them when converted
};

// A word of either list: 24 bytes, so that two lists of a million words
// each stay within the memory the lists take.
struct KeywordRow {
  double g2;
  std::uint32_t a, b;
  std::uint32_t entry : 31;       // the word's entry in the list that shows it
  std::uint32_t from_reference : 1;  // in the reference only: shown as the reference shows it
  std::uint32_t key_rank;         // the word's place in the byte order of all words
};

class KeywordComparison {
 public:
  // Each list is decoded on its own; when both are text, words are compared
  // as code points (words that then coincide are one word, their counts
  // summed), otherwise by their bytes.
  // `testing` gives the least count and alpha; the number tested is
  // counted here.
  static std::optional<KeywordComparison> compare(const ComparedList& here, const ComparedList& reference,
                                                  KeywordTesting testing, std::string& error);

  // The sums c and d the comparison uses: each list's readable counts,
  // less those of the words left out.
  std::uint64_t here_tokens() const { return c_; }
  std::uint64_t reference_tokens() const { return d_; }
  // The words counted ****** in either list, as shown: such a count is not
  // a number, so the word is left out of the comparison on both sides (its
  // readable count in the other list taken out of that list's sum).
  const std::vector<std::string>& left_out() const { return left_out_; }
  bool by_bytes() const { return by_bytes_; }
  // Every word of either list, G2 descending, equal G2 in the words' byte
  // order.
  const std::vector<KeywordRow>& rows() const { return rows_; }
  const KeywordTesting& testing() const { return testing_; }
  double p_value(const KeywordRow& row) const { return chi_square_p_value(row.g2); }
  Significance significance(const KeywordRow& row) const {
    return testing_.significance(row.a, row.b, row.g2);
  }
  char direction_of(const KeywordRow& row) const { return direction(row.a, row.b, c_, d_); }

  std::string_view key(const KeywordRow& row) const {
    return (row.from_reference ? reference_keys_ : here_keys_).key(row.entry);
  }
  // The word as shown on the page and in the table.
  std::string plain(const KeywordRow& row) const { return decoder_for(row).plain(key(row)); }
  std::string html(const KeywordRow& row) const { return decoder_for(row).html(key(row)); }
  void append_plain(const KeywordRow& row, std::string& out) const { decoder_for(row).append_plain(key(row), out); }

 private:
  KeywordComparison(const ComparedList& here, const ComparedList& reference, bool by_bytes);
  WordDecoder& decoder_for(const KeywordRow& row) const {
    return *(row.from_reference ? reference_words_ : here_words_);
  }

  std::uint64_t c_ = 0, d_ = 0;
  std::vector<std::string> left_out_;
  KeywordTesting testing_;
  bool by_bytes_;
  ComparisonKeys here_keys_, reference_keys_;
  std::vector<KeywordRow> rows_;
  std::unique_ptr<WordDecoder> here_words_, reference_words_;
};

}  // namespace wrdfrq::report
