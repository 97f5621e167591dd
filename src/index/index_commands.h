// The index commands the stages use, acting on the current work area.
#pragma once

#include <string_view>

#include "values/value.h"

namespace wrdfrq {

namespace ntx {
class TakenKeys;
}

// Builds the index file `name` (default extension ".ntx") over the current
// table with the key expression ("nr", "word" or "-nr"), makes it the
// controlling index and goes top.
bool create_index(std::string_view name, std::string_view key_expression);
// The same command over a table whose keys were taken as it was filled: the
// taken keys stand for the records where they are sound (see TakenKeys).
bool create_index(std::string_view name, std::string_view key_expression, ntx::TakenKeys& taken);
// Finds the first key that begins with the value; soft seek off.
bool seek(const Value& value);
bool found();

}  // namespace wrdfrq
