#include "files/file_name.h"

namespace wrdfrq {

namespace {

bool is_directory_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The separator put between a directory part and the rest when joining: the
// host's own, so that the joined name names a file in that directory.
constexpr char kJoinSeparator = '/';

}  // namespace

NameParts split_name(std::string_view name) {
  NameParts parts;
  std::size_t rest_start = 0;
  for (std::size_t i = name.size(); i > 0; --i) {
    if (is_directory_separator(name[i - 1])) {
      rest_start = i;
      break;
    }
  }
  parts.directory.assign(name.substr(0, rest_start));
  const std::string_view rest = name.substr(rest_start);
  const std::size_t dot = rest.rfind('.');
  // A dot that is the first byte of the rest starts a name, not an extension.
  if (dot != std::string_view::npos && dot > 0) {
    parts.base.assign(rest.substr(0, dot));
    parts.extension.assign(rest.substr(dot));
  } else {
    parts.base.assign(rest);
  }
  return parts;
}

std::string join_name(const NameParts& parts) {
  std::string name;
  name.reserve(parts.directory.size() + 1 + parts.base.size() + parts.extension.size());
  name += parts.directory;
  if (!name.empty() && !is_directory_separator(name.back())) name += kJoinSeparator;
  name += parts.base;
  name += parts.extension;
  return name;
}

std::string with_default_extension(std::string_view name, std::string_view extension) {
  NameParts parts = split_name(name);
  if (parts.extension.empty()) parts.extension.assign(extension);
  return join_name(parts);
}

}  // namespace wrdfrq
