#include "report/figures/keywords.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "report/figures/number_format.h"

namespace wrdfrq::report {

static_assert(sizeof(KeywordRow) == 24, "two lists of a million words each are to stay within 64 bytes a line");

double log_likelihood(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  if (c == 0 || d == 0) return 0;  // nothing to compare with
  const double total = static_cast<double>(c) + static_cast<double>(d);
  const double both = static_cast<double>(a) + static_cast<double>(b);
  const double e1 = static_cast<double>(c) * both / total, e2 = static_cast<double>(d) * both / total;
  double sum = 0;
  if (a > 0) sum += static_cast<double>(a) * std::log(static_cast<double>(a) / e1);
  if (b > 0) sum += static_cast<double>(b) * std::log(static_cast<double>(b) / e2);
  return std::max(0.0, 2 * sum);  // a rounding below zero is zero
}

char direction(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  // a/c against b/d, in whole numbers.
  const Wide here = Wide{a} * d, there = Wide{b} * c;
  return here > there ? '+' : here < there ? '-' : '=';
}

double log_ratio(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  if (direction(a, b, c, d) == '=' && a > 0) return 0;  // exactly, not a rounding of it
  const double a_used = a > 0 ? static_cast<double>(a) : 0.5, b_used = b > 0 ? static_cast<double>(b) : 0.5;
  return std::log2(a_used / static_cast<double>(c)) - std::log2(b_used / static_cast<double>(d));
}

ComparisonKeys::ComparisonKeys(const ComparedList& side, bool as_code_points) : list_(&side.list) {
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

// An entry with the first eight bytes of its key as a big-endian number,
// which decides most comparisons without reaching into the list's bytes;
// 12 bytes, so that it costs little beside the list.
struct OrderedKey {
  std::uint32_t high, low;
  std::uint32_t entry;
};

// -1, 0 or 1 as x's key is before, equal to or after y's.
int compare_keys(const ComparisonKeys& x_keys, const OrderedKey& x, const ComparisonKeys& y_keys,
                 const OrderedKey& y) {
  if (x.high != y.high) return x.high < y.high ? -1 : 1;
  if (x.low != y.low) return x.low < y.low ? -1 : 1;
  const int order = x_keys.key(x.entry).compare(y_keys.key(y.entry));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The list's entries in the byte order of their keys.
std::vector<OrderedKey> key_order(const ComparisonKeys& keys) {
  std::vector<OrderedKey> order(keys.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    const std::string_view key = keys.key(i);
    std::uint64_t prefix = 0;
    for (std::size_t k = 0; k < 8; ++k)
      prefix = prefix << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
    order[i] = {static_cast<std::uint32_t>(prefix >> 32), static_cast<std::uint32_t>(prefix), i};
  }
  std::sort(order.begin(), order.end(),
            [&](const OrderedKey& x, const OrderedKey& y) { return compare_keys(keys, x, keys, y) < 0; });
  return order;
}

// The word's key as ComparisonKeys makes it.
std::string comparison_key_of(const ComparedList& side, bool as_code_points, std::string_view word) {
  std::string key(word);
  if (as_code_points && side.encoding == WordEncoding::gb18030) WordDecoder(side.encoding).comparison_key(word, key);
  return key;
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
  explicit WordWalk(const ComparisonKeys& keys) : keys_(keys), order_(key_order(keys)) {}
  bool done() const { return at_ == order_.size(); }
  std::uint32_t entry() const { return order_[at_].entry; }
  // -1, 0 or 1 as this walk's word is before, equal to or after the other's.
  int compare(const WordWalk& other) const { return compare_keys(keys_, order_[at_], other.keys_, other.order_[other.at_]); }
  // The summed count of the word at hand, moving past it; false when the
  // sum does not fit 32 bits.
  bool take(std::uint64_t& count) {
    const OrderedKey word = order_[at_];
    count = 0;
    do count += keys_.count(order_[at_++].entry);
    while (!done() && compare_keys(keys_, order_[at_], keys_, word) == 0);
    return count <= std::numeric_limits<std::uint32_t>::max();
  }

 private:
  const ComparisonKeys& keys_;
  std::vector<OrderedKey> order_;
  std::size_t at_ = 0;
};

}  // namespace

KeywordComparison::KeywordComparison(const ComparedList& here, const ComparedList& reference, bool by_bytes)
    : by_bytes_(by_bytes),
      here_keys_(here, !by_bytes),
      reference_keys_(reference, !by_bytes),
      here_words_(std::make_unique<WordDecoder>(by_bytes ? here.encoding : WordEncoding::utf8)),
      reference_words_(std::make_unique<WordDecoder>(by_bytes ? reference.encoding : WordEncoding::utf8)) {}

std::optional<KeywordComparison> KeywordComparison::compare(const ComparedList& here, const ComparedList& reference,
                                                            KeywordTesting testing, std::string& error) {
  const bool by_bytes = !(is_text(here.encoding) && is_text(reference.encoding));
  KeywordComparison comparison(here, reference, by_bytes);
  std::uint64_t c = tokens_of(here.list), d = tokens_of(reference.list);

  // The words counted ****** on either side, by their keys; each named once,
  // as its own list shows it.
  std::vector<std::string> wide_keys;
  for (const ComparedList* side : {&here, &reference}) {
    WordDecoder& words = side == &here ? *comparison.here_words_ : *comparison.reference_words_;
    for (const ListEntry& entry : side->list.wide_count_entries()) {
      std::string key = comparison_key_of(*side, !by_bytes, side->list.word(entry));
      if (std::find(wide_keys.begin(), wide_keys.end(), key) != wide_keys.end()) continue;
      comparison.left_out_.push_back(words.plain(key));
      wide_keys.push_back(std::move(key));
    }
  }
  std::sort(wide_keys.begin(), wide_keys.end());
  auto left_out = [&](std::string_view key) { return std::binary_search(wide_keys.begin(), wide_keys.end(), key); };

  WordWalk mine(comparison.here_keys_);
  WordWalk theirs(comparison.reference_keys_);
  std::vector<KeywordRow>& rows = comparison.rows_;
  rows.reserve(comparison.here_keys_.size() + comparison.reference_keys_.size());
  std::uint32_t key_rank = 0;
  while (!mine.done() || !theirs.done()) {
    const int order = mine.done() ? 1 : theirs.done() ? -1 : mine.compare(theirs);
    std::uint64_t a = 0, b = 0;
    KeywordRow row{0, 0, 0, order <= 0 ? mine.entry() : theirs.entry(), order > 0, key_rank++};
    const bool wide = !wide_keys.empty() && left_out(comparison.key(row));
    if ((order <= 0 && !mine.take(a)) || (order >= 0 && !theirs.take(b))) {
      error = "the counts of a word add up beyond 4,294,967,295";
      return std::nullopt;
    }
    if (wide) {
      c -= a;
      d -= b;
      continue;
    }
    row.a = static_cast<std::uint32_t>(a);
    row.b = static_cast<std::uint32_t>(b);
    rows.push_back(row);
    if (testing.tests(a, b)) ++testing.tested;
  }
  comparison.c_ = c;
  comparison.d_ = d;
  testing.settle();
  comparison.testing_ = testing;
  for (KeywordRow& row : rows) row.g2 = log_likelihood(row.a, row.b, c, d);
  // The rows were made in byte order: equal G2 keep it.
  std::sort(rows.begin(), rows.end(), [](const KeywordRow& x, const KeywordRow& y) {
    if (x.g2 != y.g2) return x.g2 > y.g2;
    return x.key_rank < y.key_rank;
  });
  return comparison;
}

}  // namespace wrdfrq::report
