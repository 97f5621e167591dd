// The n-gram instances of a text in order of their words' ids, equal ones by
// their part of the text: runs of a bounded number of instances are sorted in
// memory and, when there is more than one, written to a temporary file of
// the host layer and merged from there through small buffers. Memory: one
// run, then one buffer per run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/host_files.h"

namespace wrdfrq::corpus {

inline constexpr std::size_t kMostNgramWords = 5;

struct NgramInstance {
  std::array<std::uint32_t, kMostNgramWords> ids{};  // unused places 0
  std::uint32_t part = 0;  // of the text's positions, by the first token
  // Element by element: the arrays' own operators call memcmp, which costs
  // more than the comparison of five words.
  bool same_words(const NgramInstance& other) const {
    for (std::size_t i = 0; i < kMostNgramWords; ++i)
      if (ids[i] != other.ids[i]) return false;
    return true;
  }
  bool operator<(const NgramInstance& other) const {
    for (std::size_t i = 0; i < kMostNgramWords; ++i)
      if (ids[i] != other.ids[i]) return ids[i] < other.ids[i];
    return part < other.part;
  }
};

class InstanceSorter {
 public:
  InstanceSorter(FileSystem& temporary_files, std::size_t run_bytes);
  ~InstanceSorter();
  InstanceSorter(const InstanceSorter&) = delete;
  InstanceSorter& operator=(const InstanceSorter&) = delete;

  // False once the temporary file failed.
  bool add(const NgramInstance& instance);
  bool finish();
  // The instances in order; false at the end or on a failure (`failed()`).
  bool next(NgramInstance& instance);
  bool failed() const { return failed_; }
  bool used_temporary_file() const { return file_ != nullptr; }

 private:
  struct Run {
    std::uint64_t offset = 0, count = 0;
  };
  struct Reader;
  bool spill();
  bool fill(Reader& reader);

  FileSystem& files_;
  std::size_t run_capacity_;
  std::vector<NgramInstance> run_;
  std::unique_ptr<HostFile> file_;
  std::string file_name_;
  std::uint64_t file_end_ = 0;
  std::vector<Run> runs_;
  std::vector<Reader> readers_;
  std::vector<std::size_t> heap_;  // readers by their current instance, smallest first
  std::size_t next_in_memory_ = 0;
  bool merging_ = false;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
