#include "index/pair_sorter.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "index/index_errors.h"
#include "values/work_poll.h"

namespace wrdfrq::ntx {

namespace {

constexpr std::size_t kRecordBytes = 4;
constexpr std::size_t kPrefixBytes = 8;
// The temporary file is read and written in blocks of about this size.
constexpr std::size_t kBlockBytes = 64 * 1024;

void put_big_endian(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t get_big_endian(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

}  // namespace

// A run in the temporary file is a sequence of entries in pair order:
//   tag 0, the k key bytes, the record number (4 bytes, big-endian), or
//   tag 1, the record number: the same key as the entry before.
// A word that occurs many times thus costs 5 bytes per pair, not k + 5.
namespace {
constexpr std::uint8_t kNewKey = 0;
constexpr std::uint8_t kSameKey = 1;
}  // namespace

class PairSorter::RunWriter {
 public:
  explicit RunWriter(PairSorter& owner) : owner_(owner), start_(owner.temp_end_) {
    block_.reserve(kBlockBytes + owner_.pair_size_ + 1);
    previous_.resize(static_cast<std::size_t>(owner_.key_length_));
  }

  bool put(const std::uint8_t* key, std::uint32_t record) {
    const std::size_t k = previous_.size();
    if (pairs_ > 0 && std::memcmp(previous_.data(), key, k) == 0) {
      block_.push_back(kSameKey);
    } else {
      block_.push_back(kNewKey);
      block_.insert(block_.end(), key, key + k);
      std::memcpy(previous_.data(), key, k);
    }
    std::uint8_t number[kRecordBytes];
    put_big_endian(number, record);
    block_.insert(block_.end(), number, number + kRecordBytes);
    ++pairs_;
    return block_.size() < kBlockBytes || flush();
  }

  // Writes what is left; the run as it now stands in the file.
  bool finish(Run& run) {
    if (!flush()) return false;
    run = {start_, owner_.temp_end_ - start_, pairs_};
    return true;
  }

 private:
  bool flush() {
    if (block_.empty()) return true;
    if (!owner_.write_temp(owner_.temp_end_, block_.data(), block_.size())) return false;
    owner_.temp_end_ += block_.size();
    block_.clear();
    return true;
  }

  PairSorter& owner_;
  std::uint64_t start_;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> previous_;
  std::uint64_t pairs_ = 0;
};

// A k-way merge of sorted runs of the temporary file, each read through a
// buffer of its own. Ties cannot occur: the record numbers differ.
class PairSorter::Merge {
 public:
  Merge(PairSorter& owner, const std::vector<Run>& runs) : owner_(owner) {
    sources_.resize(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      Source& s = sources_[i];
      s.run = runs[i];
      s.buffer.resize(kBlockBytes + owner_.pair_size_ + 1);
      s.key.resize(static_cast<std::size_t>(owner_.key_length_));
      if (advance(s)) heap_.push_back(static_cast<int>(i));
    }
    std::make_heap(heap_.begin(), heap_.end(), Later{this});
  }

  // The next pair in order; the key stays valid until the next call.
  bool next(const std::uint8_t*& key, std::uint32_t& record) {
    if (last_ >= 0) {
      Source& s = sources_[static_cast<std::size_t>(last_)];
      if (advance(s)) {
        heap_.push_back(last_);
        std::push_heap(heap_.begin(), heap_.end(), Later{this});
      }
      last_ = -1;
    }
    if (owner_.failed_ || heap_.empty()) return false;
    std::pop_heap(heap_.begin(), heap_.end(), Later{this});
    last_ = heap_.back();
    heap_.pop_back();
    const Source& s = sources_[static_cast<std::size_t>(last_)];
    key = s.key.data();
    record = s.record;
    return true;
  }

 private:
  struct Source {
    Run run;
    std::uint64_t read = 0;     // bytes of the run read into the buffer so far
    std::uint64_t pairs = 0;    // pairs of the run taken so far
    std::vector<std::uint8_t> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    std::vector<std::uint8_t> key;  // the current pair
    std::uint32_t record = 0;
  };
  struct Later {
    const Merge* m;
    bool operator()(int a, int b) const {
      const Source& x = m->sources_[static_cast<std::size_t>(a)];
      const Source& y = m->sources_[static_cast<std::size_t>(b)];
      int c = std::memcmp(x.key.data(), y.key.data(), x.key.size());
      return c != 0 ? c > 0 : x.record > y.record;
    }
  };

  // At least n unread bytes in the buffer; false on a read failure or a
  // run that ends too soon.
  bool ensure(Source& s, std::size_t n) {
    if (s.end - s.pos >= n) return true;
    std::size_t left = s.end - s.pos;
    std::memmove(s.buffer.data(), s.buffer.data() + s.pos, left);
    s.pos = 0;
    s.end = left;
    std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(s.buffer.size() - left, s.run.bytes - s.read));
    if (want > 0) {
      IoResult r = owner_.temp_->read_at(s.run.offset + s.read, s.buffer.data() + left, want);
      work_tick();
      if (r.bytes != want) {
        owner_.temp_failed(generic::kRead, sub_code::kSortRead, r.os_code);
        return false;
      }
      s.read += want;
      s.end += want;
    }
    if (s.end - s.pos >= n) return true;
    owner_.temp_failed(generic::kRead, sub_code::kSortRead, 0);
    return false;
  }

  // Decodes the source's next pair; false at the end of its run.
  bool advance(Source& s) {
    if (s.pairs == s.run.pairs || owner_.failed_) return false;
    const std::size_t k = s.key.size();
    if (!ensure(s, 1)) return false;
    const std::uint8_t tag = s.buffer[s.pos++];
    if (tag == kNewKey) {
      if (!ensure(s, k + kRecordBytes)) return false;
      std::memcpy(s.key.data(), s.buffer.data() + s.pos, k);
      s.pos += k;
    } else if (!ensure(s, kRecordBytes)) {
      return false;
    }
    s.record = get_big_endian(s.buffer.data() + s.pos);
    s.pos += kRecordBytes;
    ++s.pairs;
    return true;
  }

  PairSorter& owner_;
  std::vector<Source> sources_;
  std::vector<int> heap_;
  int last_ = -1;
};

namespace {

// Working memory per pair (group and record number, then its place in the
// laid-out run) and per distinct key beyond its bytes (two hash slots, the
// sort entry, size and end of its group).
constexpr std::size_t kBytesPerPair = 12;
constexpr std::size_t kBytesPerGroup = 8 + 16 + 8;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

struct SortEntry {
  std::uint64_t prefix;  // the key's first 8 bytes, big-endian
  std::uint32_t index;
};

std::uint64_t hash_key(const std::uint8_t* key, std::size_t length) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, key + i, 8);
    h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, key + i, length - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

std::uint64_t big_endian_prefix(const std::uint8_t* key, std::size_t length) {
  std::size_t head = std::min(kPrefixBytes, length);
  std::uint64_t prefix = 0;
  for (std::size_t b = 0; b < head; ++b) prefix = (prefix << 8) | key[b];
  return prefix << (8 * (kPrefixBytes - head));
}

}  // namespace

PairSorter::PairSorter(int key_length, std::uint64_t expected_pairs, FileSystem& temporary_files,
                       SortLimits limits)
    : key_length_(key_length),
      pair_size_(static_cast<std::size_t>(key_length) + kRecordBytes),
      files_(temporary_files),
      limits_(limits) {
  std::size_t capacity = limits_.run_pairs;
  if (capacity == 0) capacity = std::max<std::size_t>(1, limits_.memory_bytes / kBytesPerPair);
  std::uint64_t wanted = std::max<std::uint64_t>(1, expected_pairs);
  run_capacity_ = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, wanted));
  if (limits_.merge_fan_in < 2) limits_.merge_fan_in = 2;
  scratch_.resize(static_cast<std::size_t>(key_length_));
  // Reserved once, so that growing never doubles a run's memory.
  pair_group_.reserve(run_capacity_);
  pair_record_.reserve(run_capacity_);
  reset_run();
}

PairSorter::~PairSorter() {
  merge_.reset();
  temp_.reset();
  if (!temp_name_.empty()) files_.remove_temporary(temp_name_);
}

void PairSorter::temp_failed(int generic_code, int sub_code, int os_code) {
  if (failed_) return;
  failed_ = true;
  ErrorRecord r = driver_error(generic_code, sub_code, temp_name_, os_code);
  if (temp_name_.empty()) r.operation = "temporary sort file";
  raise_fatal(r);
}

void PairSorter::reset_run() {
  keys_.clear();
  table_.assign(1024, kEmptySlot);
  pair_group_.clear();
  pair_record_.clear();
  group_count_ = 0;
  arrivals_ascending_ = true;
  previous_record_ = 0;
}

std::size_t PairSorter::run_memory() const {
  return pair_group_.size() * kBytesPerPair +
         group_count_ * (static_cast<std::size_t>(key_length_) + kBytesPerGroup);
}

void PairSorter::grow_table() {
  const std::size_t k = static_cast<std::size_t>(key_length_);
  std::vector<std::uint32_t> bigger(table_.size() * 2, kEmptySlot);
  const std::size_t mask = bigger.size() - 1;
  for (std::uint32_t g = 0; g < group_count_; ++g) {
    std::size_t slot = hash_key(keys_.data() + g * k, k) & mask;
    while (bigger[slot] != kEmptySlot) slot = (slot + 1) & mask;
    bigger[slot] = g;
  }
  table_.swap(bigger);
}

char* PairSorter::key_slot() {
  if (!failed_ && (pair_group_.size() >= run_capacity_ ||
                   (!pair_group_.empty() && run_memory() >= limits_.memory_bytes))) {
    spill_run();
  }
  if (failed_) reset_run();  // after a failure: keep taking pairs harmlessly
  return reinterpret_cast<char*>(scratch_.data());
}

bool PairSorter::add(std::uint32_t record) {
  const std::size_t k = static_cast<std::size_t>(key_length_);
  const std::uint8_t* key = scratch_.data();
  std::size_t mask = table_.size() - 1;
  std::size_t slot = hash_key(key, k) & mask;
  std::uint32_t group;
  for (;;) {
    group = table_[slot];
    if (group == kEmptySlot) {
      group = static_cast<std::uint32_t>(group_count_++);
      table_[slot] = group;
      keys_.insert(keys_.end(), key, key + k);
      if (group_count_ * 2 > table_.size()) grow_table();
      break;
    }
    if (std::memcmp(keys_.data() + group * k, key, k) == 0) break;
    slot = (slot + 1) & mask;
  }
  if (record < previous_record_) arrivals_ascending_ = false;
  previous_record_ = record;
  pair_group_.push_back(group);
  pair_record_.push_back(record);
  return !failed_;
}

// Sorts the distinct keys, then lays out each group's records in arrival
// order (ascending record number when they came so; else sorted per group):
// the stable order of the pairs.
void PairSorter::sort_run() {
  const std::size_t k = static_cast<std::size_t>(key_length_);
  const std::uint8_t* keys = keys_.data();
  std::vector<SortEntry> order(group_count_);
  for (std::uint32_t g = 0; g < group_count_; ++g) order[g] = {big_endian_prefix(keys + g * k, k), g};
  const std::size_t rest = k > kPrefixBytes ? k - kPrefixBytes : 0;
  std::sort(order.begin(), order.end(), [keys, k, rest](const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (rest == 0) return false;
    return std::memcmp(keys + a.index * k + kPrefixBytes, keys + b.index * k + kPrefixBytes, rest) < 0;
  });

  std::vector<std::uint32_t> place(group_count_, 0);  // sizes, then next free places
  for (std::uint32_t g : pair_group_) ++place[g];
  sorted_groups_.resize(group_count_);
  group_end_.resize(group_count_);
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::uint32_t g = order[i].index;
    std::uint32_t size = place[g];
    place[g] = end;
    end += size;
    sorted_groups_[i] = g;
    group_end_[i] = end;
  }
  out_records_.resize(pair_group_.size());
  for (std::size_t i = 0; i < pair_group_.size(); ++i) out_records_[place[pair_group_[i]]++] = pair_record_[i];
  if (!arrivals_ascending_) {
    std::uint32_t begin = 0;
    for (std::uint32_t e : group_end_) {
      std::sort(out_records_.begin() + begin, out_records_.begin() + e);
      begin = e;
    }
  }
  pair_group_.clear();
  pair_record_.clear();
  cursor_ = 0;
  group_cursor_ = 0;
}

bool PairSorter::ensure_temporary() {
  if (temp_ || failed_) return !failed_;
  OpenResult r = files_.create_temporary();
  if (!r.file) {
    temp_failed(generic::kCreate, sub_code::kSortCreate, r.os_code);
    return false;
  }
  temp_ = std::move(r.file);
  temp_name_ = temp_->name();
  return true;
}

bool PairSorter::write_temp(std::uint64_t offset, const std::uint8_t* data, std::size_t length) {
  IoResult r = temp_->write_at(offset, data, length);
  work_tick();
  if (r.bytes != length) {
    temp_failed(generic::kWrite, sub_code::kSortWrite, r.os_code);
    return false;
  }
  return true;
}

bool PairSorter::spill_run() {
  if (!ensure_temporary()) return false;
  sort_run();
  const std::size_t k = static_cast<std::size_t>(key_length_);
  RunWriter writer(*this);
  std::size_t i = 0;
  for (std::size_t g = 0; g < sorted_groups_.size(); ++g) {
    const std::uint8_t* key = keys_.data() + sorted_groups_[g] * k;
    for (; i < group_end_[g]; ++i) {
      if (!writer.put(key, out_records_[i])) return false;
    }
  }
  Run run;
  if (!writer.finish(run)) return false;
  // A run holds every pair in memory, no more than a run may, and starts
  // where the run before it ends.
  assert(run.pairs == out_records_.size() && run.pairs <= run_capacity_);
  assert(runs_.empty() || runs_.back().offset + runs_.back().bytes == run.offset);
  runs_.push_back(run);
  sorted_groups_.clear();
  group_end_.clear();
  out_records_.clear();
  reset_run();
  return true;
}

bool PairSorter::merge_passes() {
  while (runs_.size() > limits_.merge_fan_in && !failed_) {
    std::vector<Run> merged;
    for (std::size_t first = 0; first < runs_.size(); first += limits_.merge_fan_in) {
      std::size_t last = std::min(runs_.size(), first + limits_.merge_fan_in);
      std::vector<Run> group(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                             runs_.begin() + static_cast<std::ptrdiff_t>(last));
      Merge m(*this, group);
      RunWriter writer(*this);
      const std::uint8_t* key = nullptr;
      std::uint32_t record = 0;
      while (m.next(key, record)) {
        if (!writer.put(key, record)) return false;
      }
      Run out;
      if (failed_ || !writer.finish(out)) return false;
      merged.push_back(out);
    }
    runs_.swap(merged);
  }
  return !failed_;
}

bool PairSorter::finish() {
  if (failed_) return false;
  if (runs_.empty()) {
    sort_run();
    return true;
  }
  if (!pair_group_.empty() && !spill_run()) return false;
  // The run's memory is not needed for merging.
  std::vector<std::uint8_t>().swap(keys_);
  std::vector<std::uint32_t>().swap(table_);
  if (!merge_passes()) return false;
  merge_ = std::make_unique<Merge>(*this, runs_);
  return !failed_;
}

bool PairSorter::next(const char*& key, std::uint32_t& record) {
  if (merge_) {
    const std::uint8_t* merged = nullptr;
    if (!merge_->next(merged, record)) return false;
    key = reinterpret_cast<const char*>(merged);
    return true;
  }
  if (cursor_ >= out_records_.size()) return false;
  while (cursor_ >= group_end_[group_cursor_]) ++group_cursor_;
  key = reinterpret_cast<const char*>(keys_.data() + sorted_groups_[group_cursor_] * static_cast<std::size_t>(key_length_));
  record = out_records_[cursor_++];
  return true;
}

}  // namespace wrdfrq::ntx
