#include "unicode/unicode_category.h"

#include <algorithm>
#include <iterator>

namespace wrdfrq {

namespace {

struct CategoryRun {
  char32_t first;
  GeneralCategory category;
};

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The generated table is read three times, each time keeping one kind of row.
#define UNICODE_VERSION(version)
#define CJK_RANGE(first, last)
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
#undef UNICODE_VERSION
#define UNICODE_VERSION(version) version

constexpr bool runs_are_sorted() {
  for (std::size_t i = 1; i < std::size(kCategoryRuns); ++i)
    if (kCategoryRuns[i - 1].first >= kCategoryRuns[i].first) return false;
  return kCategoryRuns[0].first == 0;
}
static_assert(runs_are_sorted());

constexpr bool ranges_are_sorted() {
  for (std::size_t i = 0; i < std::size(kCjkRanges); ++i) {
    if (kCjkRanges[i].first > kCjkRanges[i].last) return false;
    if (i > 0 && kCjkRanges[i - 1].last >= kCjkRanges[i].first) return false;
  }
  return true;
}
static_assert(ranges_are_sorted());

}  // namespace

const char* const kUnicodeVersion =
#include "unicode/character_classes.inc"
    ;
#undef UNICODE_VERSION
#undef CATEGORY_RUN
#undef CJK_RANGE

GeneralCategory general_category(char32_t code_point) {
  if (code_point > kMaxCodePoint) return GeneralCategory::Cn;
  const auto after = std::upper_bound(std::begin(kCategoryRuns), std::end(kCategoryRuns), code_point,
                                      [](char32_t cp, const CategoryRun& run) { return cp < run.first; });
  return std::prev(after)->category;
}

bool is_cjk_character(char32_t code_point) {
  const auto after = std::upper_bound(std::begin(kCjkRanges), std::end(kCjkRanges), code_point,
                                      [](char32_t cp, const CodePointRange& range) { return cp < range.first; });
  return after != std::begin(kCjkRanges) && code_point <= std::prev(after)->last;
}

}  // namespace wrdfrq
