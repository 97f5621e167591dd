/*
 * Answers category, CJK and width lookups by binary search over sorted constant arrays, filled at
 * compile time by including character_classes.inc under changing macro definitions. The
 * static_asserts check the order the searches rely on, so a misordered table fails to compile.
 * Categories are stored as runs without gaps, the other two properties as inclusive ranges with
 * gaps between them.
 */
#include "unicode/unicode_category.h"

#include <algorithm>
#include <iterator>

namespace wrdfrq {

namespace {

// A run ends just before the next one's first; the last extends to kMaxCodePoint.
struct CategoryRun {
  char32_t first;
  GeneralCategory category;
};

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The generated table is read four times, each time keeping one kind of row.
#define UNICODE_VERSION(version)
#define CJK_RANGE(first, last)
#define WIDE_RANGE(first, last)
#define CATEGORY_RUN(first, category) CategoryRun{first, GeneralCategory::category},
constexpr CategoryRun kCategoryRuns[] = {
#include "unicode/character_classes.inc"
};
#undef CATEGORY_RUN
#define CATEGORY_RUN(first, category)
#undef CJK_RANGE
#define CJK_RANGE(first, last) CodePointRange{first, last},
constexpr CodePointRange kCjkRanges[] = {
#include "unicode/character_classes.inc"
};
#undef CJK_RANGE
#define CJK_RANGE(first, last)
#undef WIDE_RANGE
#define WIDE_RANGE(first, last) CodePointRange{first, last},
constexpr CodePointRange kWideRanges[] = {
#include "unicode/character_classes.inc"
};
#undef WIDE_RANGE
#define WIDE_RANGE(first, last)
#undef UNICODE_VERSION
#define UNICODE_VERSION(version) version

constexpr bool runs_are_sorted() {
  for (std::size_t i = 1; i < std::size(kCategoryRuns); ++i)
    if (kCategoryRuns[i - 1].first >= kCategoryRuns[i].first) return false;
  // Starting at 0 gives every code point a run at or before it, so general_category can step back
  // without checking for begin.
  return kCategoryRuns[0].first == 0;
}
static_assert(runs_are_sorted());

template <std::size_t N>
constexpr bool ranges_are_sorted(const CodePointRange (&ranges)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (ranges[i].first > ranges[i].last) return false;
    // Ranges may touch but not share a code point: 5-9 then 10-12 passes, 5-9 then 9-12 fails.
    if (i > 0 && ranges[i - 1].last >= ranges[i].first) return false;
  }
  return true;
}
static_assert(ranges_are_sorted(kCjkRanges));
static_assert(ranges_are_sorted(kWideRanges));

template <std::size_t N>
bool in_ranges(const CodePointRange (&ranges)[N], char32_t code_point) {
  // Finds the first range starting after code_point; only its predecessor can contain it. With
  // 10-20 and 30-40, 25 stops at 30, steps back to 10-20 and fails on last.
  const auto after = std::upper_bound(std::begin(ranges), std::end(ranges), code_point,
                                      [](char32_t cp, const CodePointRange& range) { return cp < range.first; });
  return after != std::begin(ranges) && code_point <= std::prev(after)->last;
}

}  // namespace

const char* const kUnicodeVersion =
#include "unicode/character_classes.inc"
    ;
#undef UNICODE_VERSION
#undef CATEGORY_RUN
#undef CJK_RANGE
#undef WIDE_RANGE

GeneralCategory general_category(char32_t code_point) {
  // Without this, larger values would take the last run's category.
  if (code_point > kMaxCodePoint) return GeneralCategory::Cn;
  const auto after = std::upper_bound(std::begin(kCategoryRuns), std::end(kCategoryRuns), code_point,
                                      [](char32_t cp, const CategoryRun& run) { return cp < run.first; });
  return std::prev(after)->category;
}

bool is_cjk_character(char32_t code_point) { return in_ranges(kCjkRanges, code_point); }

bool is_east_asian_wide(char32_t code_point) { return in_ranges(kWideRanges, code_point); }

}  // namespace wrdfrq
