#include "pipeline/base_name.h"

#include <array>

#include "tables/alias.h"
#include "values/bytes.h"

namespace wrdfrq {

namespace {

constexpr std::string_view kTextExtension = ".txt";
// Characters that end a directory part of a name.
constexpr std::string_view kDirectorySeparators = "\\/:";

// The names of the program's own tables; the base-name table may not share
// a file or an alias with any of them.
constexpr std::array<std::string_view, 8> kWorkFileNames{
    "records", "words", "wrdfrq", "temp", "temp1", "temp2", "tempstru", "stopword"};

constexpr std::string_view kExtensionReason =
    "Please type the name without an extension (only .txt may be given).";
constexpr std::string_view kWorkFileReason =
    "This name is used by the programme's own files; please choose another.";

// The last component of a name: what follows its directory part.
std::string_view last_component(std::string_view name) {
  std::size_t cut = name.find_last_of(kDirectorySeparators);
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// A "." anywhere but as the first byte of the last component.
bool has_extension(std::string_view name) {
  std::string_view component = last_component(name);
  return component.size() > 1 && component.find('.', 1) != std::string_view::npos;
}

}  // namespace

std::variant<std::string, BaseNameRefusal> base_name_for(std::string_view answer) {
  if (answer.empty()) return std::string(kDefaultBaseName);

  std::string_view name = answer;
  if (name.size() > kTextExtension.size() &&
      equal_ignoring_ascii_case(name.substr(name.size() - kTextExtension.size()), kTextExtension))
    name.remove_suffix(kTextExtension.size());

  if (has_extension(name)) return BaseNameRefusal{std::string(kExtensionReason)};
  // Compared as the alias rule sees the name (trailing blanks dropped, any
  // letter case): "records " is another file but the same alias.
  const std::string alias = alias_from_file_name(last_component(name));
  for (std::string_view work_file : kWorkFileNames)
    if (alias == alias_from_file_name(work_file)) return BaseNameRefusal{std::string(kWorkFileReason)};
  return std::string(name);
}

}  // namespace wrdfrq
