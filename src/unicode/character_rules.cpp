/*
 * Classifies code points by their Unicode general category; categories a switch does not list fall
 * to its default.
 */
#include "unicode/character_rules.h"

namespace wrdfrq {

bool is_non_word(char32_t cp) {
  switch (general_category(cp)) {
    case GeneralCategory::Pc:
    case GeneralCategory::Pd:
    case GeneralCategory::Ps:
    case GeneralCategory::Pe:
    case GeneralCategory::Pi:
    case GeneralCategory::Pf:
    case GeneralCategory::Po:
    case GeneralCategory::Sm:
    case GeneralCategory::Sc:
    case GeneralCategory::Sk:
    case GeneralCategory::So:
    case GeneralCategory::Zs:
    case GeneralCategory::Zl:
    case GeneralCategory::Zp:
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
      return true;
    default:
      return false;
  }
}

bool is_shown_as_code(char32_t cp) {
  switch (general_category(cp)) {
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
    case GeneralCategory::Zl:
    case GeneralCategory::Zp:
      return true;
    case GeneralCategory::Zs:
      // Only the ordinary space is shown as itself; the no-break space U+00A0 is also Zs and gives
      // true.
      return cp != U' ';
    default:
      return false;
  }
}

int terminal_cells(char32_t cp) {
  switch (general_category(cp)) {
    case GeneralCategory::Mn:
    case GeneralCategory::Me:
    case GeneralCategory::Cc:
      return 0;
    case GeneralCategory::Cf:
      // The soft hyphen is category Cf but takes a cell, unlike the zero-width joiner U+200D,
      // which gives 0.
      return cp == 0x00AD ? 1 : 0;
    default:
      // Spacing marks (Mc) also arrive here and take cells.
      return is_east_asian_wide(cp) ? 2 : 1;
  }
}

}  // namespace wrdfrq
