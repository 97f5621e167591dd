/*
 * Compares two frequency lists word by word and writes the result as a tab-separated table.
 * compare gives each list comparable keys, sorts entry numbers by key and merges the two orders in
 * one pass, which works only because both are sorted. Each distinct word becomes one row, and the
 * rows are then ordered by G2. Rows hold entry numbers, not text, so the lists must outlive the
 * comparison.
 */
#include "report/keywords.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "report/number_format.h"

namespace wrdfrq::report {

double log_likelihood(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  if (c == 0 || d == 0) return 0;  // nothing to compare with
  const double total = static_cast<double>(c) + static_cast<double>(d);
  const double both = static_cast<double>(a) + static_cast<double>(b);
  const double e1 = static_cast<double>(c) * both / total, e2 = static_cast<double>(d) * both / total;
  double sum = 0;
  // A zero count is skipped because 0 times ln 0 would not be a number. For a = b = 10, c = 100, d
  // = 300 the expected counts are 5 and 15, and G2 is 2 (10 ln 2 + 10 ln(2/3)), about 5.75.
  if (a > 0) sum += static_cast<double>(a) * std::log(static_cast<double>(a) / e1);
  if (b > 0) sum += static_cast<double>(b) * std::log(static_cast<double>(b) / e2);
  return std::max(0.0, 2 * sum);  // a rounding below zero is zero
}

// Cross-multiplying avoids division, so equal shares compare equal: 1 of 3 and 2 of 6 both give 6.
// The 128 bits of Wide hold the product of two 64-bit numbers.
char direction(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  // a/c against b/d, in whole numbers.
  const Wide here = Wide{a} * d, there = Wide{b} * c;
  return here > there ? '+' : here < there ? '-' : '=';
}

double log_ratio(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  if (direction(a, b, c, d) == '=' && a > 0) return 0;  // exactly, not a rounding of it
  // With c = d, counts of 8 and 0 give log2(8 / 0.5) = 4. Both c and d have to be above zero;
  // write_table checks that before calling.
  const double a_used = a > 0 ? static_cast<double>(a) : 0.5, b_used = b > 0 ? static_cast<double>(b) : 0.5;
  return std::log2(a_used / static_cast<double>(c)) - std::log2(b_used / static_cast<double>(d));
}

ComparisonKeys::ComparisonKeys(const ComparedList& side, bool as_code_points) : list_(&side.list) {
  // Leaving offsets_ empty tells key() to read the words straight from the list.
  if (!as_code_points || side.encoding != WordEncoding::gb18030) return;
  WordDecoder decoder(side.encoding);
  std::string key;
  offsets_.reserve(side.list.entries().size() + 1);
  offsets_.push_back(0);
  for (const ListEntry& entry : side.list.entries()) {
    decoder.comparison_key(side.list.word(entry), key);
    converted_ += key;
    offsets_.push_back(static_cast<std::uint32_t>(converted_.size()));
  }
}

namespace {

bool is_text(WordEncoding encoding) { return encoding != WordEncoding::escaped_bytes; }

// The list's entries in the byte order of their keys.
std::vector<std::uint32_t> key_order(const ComparisonKeys& keys) {
  std::vector<std::uint32_t> order(keys.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t x, std::uint32_t y) { return keys.key(x) < keys.key(y); });
  return order;
}

std::uint64_t tokens_of(const FrequencyList& list) {
  std::uint64_t tokens = 0;
  for (const ListEntry& entry : list.entries()) tokens += entry.count;
  return tokens;
}

// Walks one list's entries in key order, a word at a time, equal keys
// (words that coincide once decoded) summed.
class WordWalk {
 public:
  WordWalk(const ComparisonKeys& keys, std::vector<std::uint32_t> order) : keys_(keys), order_(std::move(order)) {}
  bool done() const { return at_ == order_.size(); }
  std::string_view key() const { return keys_.key(order_[at_]); }
  std::uint32_t entry() const { return order_[at_]; }
  // The summed count of the word at hand, moving past it; false when the
  // sum does not fit 32 bits.
  bool take(std::uint64_t& count) {
    const std::string_view word = key();
    count = 0;
    // Takes at least one entry, so done() must be false on entry. The sum is kept in 64 bits so
    // that the check below can see it pass 32.
    do count += keys_.count(order_[at_++]);
    while (!done() && key() == word);
    return count <= std::numeric_limits<std::uint32_t>::max();
  }

 private:
  const ComparisonKeys& keys_;
  std::vector<std::uint32_t> order_;
  std::size_t at_ = 0;
};

}  // namespace

// Keys compared as code points are UTF-8 whichever encoding their list had, so both decoders are
// then set to UTF-8; keys compared by bytes need their own list's encoding.
KeywordComparison::KeywordComparison(const ComparedList& here, const ComparedList& reference, bool by_bytes)
    : by_bytes_(by_bytes),
      here_keys_(here, !by_bytes),
      reference_keys_(reference, !by_bytes),
      here_words_(std::make_unique<WordDecoder>(by_bytes ? here.encoding : WordEncoding::utf8)),
      reference_words_(std::make_unique<WordDecoder>(by_bytes ? reference.encoding : WordEncoding::utf8)) {}

std::optional<KeywordComparison> KeywordComparison::compare(const ComparedList& here, const ComparedList& reference,
                                                            std::string& error) {
  KeywordComparison comparison(here, reference, !(is_text(here.encoding) && is_text(reference.encoding)));
  const std::uint64_t c = tokens_of(here.list), d = tokens_of(reference.list);
  comparison.c_ = c;
  comparison.d_ = d;

  WordWalk mine(comparison.here_keys_, key_order(comparison.here_keys_));
  WordWalk theirs(comparison.reference_keys_, key_order(comparison.reference_keys_));
  std::vector<KeywordRow>& rows = comparison.rows_;
  rows.reserve(comparison.here_keys_.size() + comparison.reference_keys_.size());
  while (!mine.done() || !theirs.done()) {
    // A finished list counts as the greater, so the other is drained. Negative means here only,
    // zero both, positive the reference only.
    int order = mine.done() ? 1 : theirs.done() ? -1 : mine.key().compare(theirs.key());
    std::uint64_t a = 0, b = 0;
    // The entry is read before take moves the walk past it; a word in both lists is shown from the
    // first.
    KeywordRow row{0, 0, 0, order <= 0 ? mine.entry() : theirs.entry(), order > 0};
    if ((order <= 0 && !mine.take(a)) || (order >= 0 && !theirs.take(b))) {
      error = "the counts of a word add up beyond 4,294,967,295";
      return std::nullopt;
    }
    row.a = static_cast<std::uint32_t>(a);
    row.b = static_cast<std::uint32_t>(b);
    row.g2 = log_likelihood(a, b, c, d);
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end(), [&](const KeywordRow& x, const KeywordRow& y) {
    if (x.g2 != y.g2) return x.g2 > y.g2;
    // Each key has a single row, so this tie-break settles the order completely.
    return comparison.key(x) < comparison.key(y);
  });
  return comparison;
}

void KeywordComparison::write_table(TextSink& out) const {
  out.append(kKeywordTableHeader);
  std::string line;
  // A count of 3 in 2000 tokens comes out as 1500.00.
  auto per_million = [&](std::uint32_t count, std::uint64_t tokens) {
    if (tokens == 0)
      line += "0.00";
    else
      append_ratio(line, Wide{count} * 1000000, tokens, 2);
  };
  for (const KeywordRow& row : rows_) {
    line.clear();
    line += plain(row);
    line += '\t';
    append_count(line, row.a);
    line += '\t';
    per_million(row.a, c_);
    line += '\t';
    append_count(line, row.b);
    line += '\t';
    per_million(row.b, d_);
    line += '\t';
    append_rounded(line, row.g2, 4);
    line += '\t';
    // With an empty list the log ratio would divide by zero; the direction below needs no such
    // guard and gives "=".
    if (c_ > 0 && d_ > 0)
      append_rounded(line, log_ratio(row.a, row.b, c_, d_), 4);
    else
      line += "none";
    line += '\t';
    line += direction(row.a, row.b, c_, d_);
    line += '\n';
    out.append(line);
  }
}

}  // namespace wrdfrq::report
