/*
 * Sorts instances that may outgrow memory. add() collects them in one bounded run, and a full run
 * is sorted and appended to a temporary file. finish() sorts a lone run in place, or else gives
 * each run in the file a small buffer, from which next() merges through a heap of reader indices.
 * The calls go add(), then finish() once, then next(); after a failure all three return false.
 */
#include "corpus/instance_sorter.h"

#include <algorithm>
#include <cassert>

namespace wrdfrq::corpus {

namespace {

constexpr std::size_t kMergeBufferBytes = std::size_t{256} << 10;
constexpr std::size_t kBufferInstances = kMergeBufferBytes / sizeof(NgramInstance);

}  // namespace

struct InstanceSorter::Reader {
  Run run;
  std::uint64_t taken = 0;  // instances read from the file
  std::vector<NgramInstance> buffer;
  std::size_t at = 0;
  const NgramInstance& current() const { return buffer[at]; }
};

InstanceSorter::InstanceSorter(FileSystem& temporary_files, std::size_t run_bytes)
    : files_(temporary_files), run_capacity_(std::max<std::size_t>(1, run_bytes / sizeof(NgramInstance))) {}

InstanceSorter::~InstanceSorter() {
  // The file is closed before it is removed by name.
  file_.reset();
  if (!file_name_.empty()) files_.remove_temporary(file_name_);
}

bool InstanceSorter::add(const NgramInstance& instance) {
  if (failed_) return false;
  // A full run is spilled only when another instance arrives, so a text that exactly fills one run
  // stays in memory.
  if (run_.size() == run_capacity_ && !spill()) return false;
  if (run_.capacity() == 0) run_.reserve(run_capacity_);
  run_.push_back(instance);
  return true;
}

bool InstanceSorter::spill() {
  std::sort(run_.begin(), run_.end());
  if (!file_) {
    OpenResult created = files_.create_temporary();
    if (!created.file) return !(failed_ = true);
    file_ = std::move(created.file);
    file_name_ = file_->name();
  }
  const std::size_t bytes = run_.size() * sizeof(NgramInstance);
  if (file_->write_at(file_end_, run_.data(), bytes).bytes != bytes) return !(failed_ = true);
  runs_.push_back({file_end_, run_.size()});
  file_end_ += bytes;
  run_.clear();
  return true;
}

bool InstanceSorter::fill(Reader& reader) {
  const std::uint64_t left = reader.run.count - reader.taken;
  // At 24 bytes an instance, a run of 25,000 is read as 10,922, 10,922 and 3,156. The next call
  // leaves the buffer empty and still returns true, which is how next() tells a run's end from a
  // failed read.
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferInstances));
  reader.buffer.resize(count);
  reader.at = 0;
  if (count == 0) return true;
  const std::size_t bytes = count * sizeof(NgramInstance);
  if (file_->read_at(reader.run.offset + reader.taken * sizeof(NgramInstance), reader.buffer.data(), bytes).bytes !=
      bytes)
    return !(failed_ = true);
  reader.taken += count;
  return true;
}

bool InstanceSorter::finish() {
  if (failed_) return false;
  if (runs_.empty()) {
    std::sort(run_.begin(), run_.end());
    return true;
  }
  if (!run_.empty() && !spill()) return false;
  // Swapping gives the run's memory back before the read buffers are allocated; clear() would keep
  // it.
  std::vector<NgramInstance>().swap(run_);
  merging_ = true;
  readers_.resize(runs_.size());
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    readers_[i].run = runs_[i];
    if (!fill(readers_[i])) return false;
    if (!readers_[i].buffer.empty()) heap_.push_back(i);
  }
  // The standard heap puts its largest element first, so the comparison is reversed to bring the
  // smallest instance to the front.
  auto later = [this](std::size_t a, std::size_t b) { return readers_[b].current() < readers_[a].current(); };
  std::make_heap(heap_.begin(), heap_.end(), later);
  return true;
}

bool InstanceSorter::next(NgramInstance& instance) {
  if (failed_) return false;
  if (!merging_) {
    if (next_in_memory_ == run_.size()) return false;
    instance = run_[next_in_memory_++];
    return true;
  }
  if (heap_.empty()) return false;
  auto later = [this](std::size_t a, std::size_t b) { return readers_[b].current() < readers_[a].current(); };
  std::pop_heap(heap_.begin(), heap_.end(), later);
  Reader& reader = readers_[heap_.back()];
  instance = reader.current();
  if (++reader.at == reader.buffer.size() && !fill(reader)) return false;
  if (reader.buffer.empty()) {
    heap_.pop_back();
  } else {
    std::push_heap(heap_.begin(), heap_.end(), later);
  }
  return true;
}

}  // namespace wrdfrq::corpus
