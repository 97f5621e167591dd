/*
 * Holds at most one build per index file name in a map shared by the whole process.
 */
#include "index/remembered_builds.h"

#include <utility>

namespace wrdfrq::ntx {

void RememberedBuilds::remember(const std::string& index_file_name, RememberedBuild build) {
  builds_[index_file_name] = std::move(build);
}

void RememberedBuilds::forget(const std::string& index_file_name) { builds_.erase(index_file_name); }

std::optional<RememberedBuild> RememberedBuilds::take(const std::string& index_file_name) {
  auto it = builds_.find(index_file_name);
  if (it == builds_.end()) return std::nullopt;
  // Moved out before the erase, which destroys the map's element and invalidates the iterator.
  RememberedBuild build = std::move(it->second);
  builds_.erase(it);
  return build;
}

RememberedBuilds& remembered_builds() {
  // Constructed on the first call.
  static RememberedBuilds builds;
  return builds;
}

}  // namespace wrdfrq::ntx
