// File names: the split into directory part, base and extension, joining, and
// the default extensions of each operation. Erase and the existence test use
// names unchanged; tables, indexes and texts add their default extension.
#pragma once

#include <string>
#include <string_view>

namespace wrdfrq {

// The longest name the program forms (a base name of at most 255 bytes with
// its extension stays within it); longer names are passed on unshortened.
inline constexpr std::size_t kMaxNameLength = 263;

inline constexpr std::string_view kTableExtension = ".dbf";
inline constexpr std::string_view kIndexExtension = ".ntx";
inline constexpr std::string_view kTextExtension = ".txt";

struct NameParts {
  std::string directory;  // up to and including the last '\\', '/' or ':'
  std::string base;
  std::string extension;  // from the last '.', unless it is the first byte of the rest
};

NameParts split_name(std::string_view name);
// The parts put back together; a directory part that does not end in a
// separator gets the host's separator '/' added.
std::string join_name(const NameParts& parts);
// The name with `extension` added when it has none of its own.
std::string with_default_extension(std::string_view name, std::string_view extension);

}  // namespace wrdfrq
