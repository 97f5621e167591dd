// The builds of this run that a later creation of the same index may take
// as they are (see reopen_unchanged_build): what each was made of, and the
// stamps of its index and table files once both were closed after it.
//
// They belong to the run, as the work areas do: a run starts with none (the
// run driver forgets them), a stage reset keeps them (the counting stage
// takes the word index the splitting laid), and tests forget them so that
// no test depends on another.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "files/host_files.h"
#include "index/index_key.h"

namespace wrdfrq::ntx {

struct RememberedBuild {
  std::string table_file_name;
  std::string key_expression;
  KeyDescription key;
  FileStamp index_stamp;
  FileStamp table_stamp;
};

class RememberedBuilds {
 public:
  // In place of whatever was remembered for the same index file.
  void remember(const std::string& index_file_name, RememberedBuild build);
  void forget(const std::string& index_file_name);
  // The build remembered for the index file, forgotten as it is taken.
  std::optional<RememberedBuild> take(const std::string& index_file_name);
  // Every build: at the start of a run, and in tests.
  void forget_all() { builds_.clear(); }
  bool empty() const { return builds_.empty(); }

 private:
  std::map<std::string, RememberedBuild> builds_;  // by index file name
};

// The builds of the run in this process.
RememberedBuilds& remembered_builds();

}  // namespace wrdfrq::ntx
