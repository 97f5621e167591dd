// A FileSystem held in memory, for the fuzz targets: one fuzz input runs
// thousands of times a second, so the files it touches must not cost system
// calls or disk commits. Names are matched exactly; the program's own rules
// for letter case and sharing are the host layer's business and are not
// what the fuzz targets look at.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "files/host_files.h"

namespace wrdfrq::fuzz {

class MemoryFileSystem final : public FileSystem {
 public:
  // Puts a file in place (replacing one of that name) / reads one back.
  void put(const std::string& name, std::string content);
  const std::string* contents(const std::string& name) const;
  void clear();

  bool erase(const std::string& name) override;
  bool exists(const std::string& name) override;
  OpenResult create(const std::string& name) override;
  OpenResult open_exclusive(const std::string& name) override;
  OpenResult open_shared_read(const std::string& name) override;
  OpenResult create_temporary() override;
  void remove_temporary(const std::string& full_name) override;

 private:
  OpenResult open(const std::string& name);

  // Shared with the open files, so that a file erased while open lives on
  // for its holder, as on the host.
  std::map<std::string, std::shared_ptr<std::string>> files_;
  int temporaries_ = 0;
};

}  // namespace wrdfrq::fuzz
