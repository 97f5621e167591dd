#include "index/pair_sorter.h"

#include <algorithm>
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

// A k-way merge of sorted runs of the temporary file, each read through a
// buffer of its own. Ties cannot occur: the record numbers differ.
class PairSorter::Merge {
 public:
  Merge(PairSorter& owner, const std::vector<Run>& runs) : owner_(owner) {
    std::size_t z = owner_.pair_size_;
    per_buffer_ = std::max<std::size_t>(1, kBlockBytes / z);
    sources_.resize(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      sources_[i].run = runs[i];
      if (refill(sources_[i])) heap_.push_back(static_cast<int>(i));
    }
    std::make_heap(heap_.begin(), heap_.end(), Later{this});
  }

  // The next pair in order, valid until the next call.
  bool next(const std::uint8_t*& pair) {
    if (last_ >= 0) {
      Source& s = sources_[static_cast<std::size_t>(last_)];
      ++s.pos;
      if (s.pos < s.count || refill(s)) {
        heap_.push_back(last_);
        std::push_heap(heap_.begin(), heap_.end(), Later{this});
      }
      last_ = -1;
    }
    if (owner_.failed_ || heap_.empty()) return false;
    std::pop_heap(heap_.begin(), heap_.end(), Later{this});
    last_ = heap_.back();
    heap_.pop_back();
    pair = current(sources_[static_cast<std::size_t>(last_)]);
    return true;
  }

 private:
  struct Source {
    Run run;
    std::uint64_t consumed = 0;  // pairs already read into the buffer
    std::vector<std::uint8_t> buffer;
    std::size_t pos = 0;
    std::size_t count = 0;
  };
  struct Later {
    const Merge* m;
    bool operator()(int a, int b) const {
      return std::memcmp(m->current(m->sources_[static_cast<std::size_t>(a)]),
                         m->current(m->sources_[static_cast<std::size_t>(b)]), m->owner_.pair_size_) > 0;
    }
  };

  const std::uint8_t* current(const Source& s) const { return s.buffer.data() + s.pos * owner_.pair_size_; }

  bool refill(Source& s) {
    std::uint64_t left = s.run.pairs - s.consumed;
    if (left == 0 || owner_.failed_) return false;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, per_buffer_));
    std::size_t bytes = n * owner_.pair_size_;
    s.buffer.resize(bytes);
    IoResult r = owner_.temp_->read_at(s.run.offset + s.consumed * owner_.pair_size_, s.buffer.data(), bytes);
    work_tick();
    if (r.bytes != bytes) {
      owner_.temp_failed(generic::kRead, sub_code::kSortRead, r.os_code);
      return false;
    }
    s.consumed += n;
    s.pos = 0;
    s.count = n;
    return true;
  }

  PairSorter& owner_;
  std::size_t per_buffer_ = 1;
  std::vector<Source> sources_;
  std::vector<int> heap_;
  int last_ = -1;
};

PairSorter::PairSorter(int key_length, std::uint64_t expected_pairs, FileSystem& temporary_files,
                       SortLimits limits)
    : key_length_(key_length),
      pair_size_(static_cast<std::size_t>(key_length) + kRecordBytes),
      files_(temporary_files),
      limits_(limits) {
  std::size_t capacity = limits_.run_pairs;
  if (capacity == 0) capacity = std::max<std::size_t>(1, limits_.memory_bytes / (pair_size_ + sizeof(SortEntry)));
  std::uint64_t wanted = std::max<std::uint64_t>(1, expected_pairs);
  run_capacity_ = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, wanted));
  if (limits_.merge_fan_in < 2) limits_.merge_fan_in = 2;
  pairs_.resize(run_capacity_ * pair_size_);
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

char* PairSorter::key_slot() {
  if (pair_count_ == run_capacity_ && !failed_) spill_run();
  if (pair_count_ == run_capacity_) pair_count_ = 0;  // after a failure: keep writing somewhere harmless
  return reinterpret_cast<char*>(pairs_.data() + pair_count_ * pair_size_);
}

bool PairSorter::add(std::uint32_t record) {
  put_big_endian(pairs_.data() + pair_count_ * pair_size_ + static_cast<std::size_t>(key_length_), record);
  ++pair_count_;
  return !failed_;
}

void PairSorter::sort_buffer() {
  order_.resize(pair_count_);
  std::size_t head = std::min(kPrefixBytes, pair_size_);
  for (std::size_t i = 0; i < pair_count_; ++i) {
    const std::uint8_t* p = pairs_.data() + i * pair_size_;
    std::uint64_t prefix = 0;
    for (std::size_t b = 0; b < head; ++b) prefix = (prefix << 8) | p[b];
    prefix <<= 8 * (kPrefixBytes - head);
    order_[i] = {prefix, static_cast<std::uint32_t>(i)};
  }
  const std::uint8_t* base = pairs_.data();
  std::size_t z = pair_size_;
  std::size_t rest = z > kPrefixBytes ? z - kPrefixBytes : 0;
  std::sort(order_.begin(), order_.end(), [base, z, rest](const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (rest == 0) return false;
    return std::memcmp(base + a.index * z + kPrefixBytes, base + b.index * z + kPrefixBytes, rest) < 0;
  });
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
  sort_buffer();
  Run run{temp_end_, pair_count_};
  std::vector<std::uint8_t> block;
  std::size_t per_block = std::max<std::size_t>(1, kBlockBytes / pair_size_);
  block.reserve(per_block * pair_size_);
  for (std::size_t i = 0; i < pair_count_; ++i) {
    const std::uint8_t* p = pairs_.data() + order_[i].index * pair_size_;
    block.insert(block.end(), p, p + pair_size_);
    if (block.size() >= per_block * pair_size_ || i + 1 == pair_count_) {
      if (!write_temp(temp_end_, block.data(), block.size())) return false;
      temp_end_ += block.size();
      block.clear();
    }
  }
  runs_.push_back(run);
  pair_count_ = 0;
  return true;
}

bool PairSorter::merge_passes() {
  std::size_t per_block = std::max<std::size_t>(1, kBlockBytes / pair_size_);
  while (runs_.size() > limits_.merge_fan_in && !failed_) {
    std::vector<Run> merged;
    for (std::size_t first = 0; first < runs_.size(); first += limits_.merge_fan_in) {
      std::size_t last = std::min(runs_.size(), first + limits_.merge_fan_in);
      std::vector<Run> group(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                             runs_.begin() + static_cast<std::ptrdiff_t>(last));
      Run out{temp_end_, 0};
      Merge m(*this, group);
      std::vector<std::uint8_t> block;
      block.reserve(per_block * pair_size_);
      const std::uint8_t* pair = nullptr;
      bool more = m.next(pair);
      while (more) {
        block.insert(block.end(), pair, pair + pair_size_);
        ++out.pairs;
        more = m.next(pair);
        if (block.size() >= per_block * pair_size_ || !more) {
          if (!write_temp(temp_end_, block.data(), block.size())) return false;
          temp_end_ += block.size();
          block.clear();
        }
      }
      if (failed_) return false;
      merged.push_back(out);
    }
    runs_.swap(merged);
  }
  return !failed_;
}

bool PairSorter::finish() {
  finished_ = true;
  if (failed_) return false;
  if (runs_.empty()) {
    sort_buffer();
    cursor_ = 0;
    return true;
  }
  if (pair_count_ > 0 && !spill_run()) return false;
  // The run buffers are not needed for merging.
  std::vector<std::uint8_t>().swap(pairs_);
  std::vector<SortEntry>().swap(order_);
  if (!merge_passes()) return false;
  merge_ = std::make_unique<Merge>(*this, runs_);
  return !failed_;
}

bool PairSorter::next(const char*& key, std::uint32_t& record) {
  const std::uint8_t* pair = nullptr;
  if (merge_) {
    if (!merge_->next(pair)) return false;
  } else {
    if (cursor_ >= order_.size()) return false;
    pair = pairs_.data() + order_[cursor_++].index * pair_size_;
  }
  key = reinterpret_cast<const char*>(pair);
  record = get_big_endian(pair + key_length_);
  return true;
}

}  // namespace wrdfrq::ntx
