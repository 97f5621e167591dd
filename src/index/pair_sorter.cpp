#include "index/pair_sorter.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <utility>

#include "index/index_errors.h"
#include "values/bytes.h"
#include "values/work_meter.h"
#include "values/work_poll.h"

namespace wrdfrq::ntx {

namespace {

constexpr std::size_t kRecordBytes = 4;
constexpr std::size_t kPrefixBytes = 8;
// The temporary file is read and written in blocks of about this size.
constexpr std::size_t kBlockBytes = 64 * 1024;
// Pairs written to a run between two work ticks, and merged between two
// advances of the work meter.
constexpr std::uint64_t kPairsPerTick = 256;
constexpr std::uint64_t kPairsPerAdvance = 1024;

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
  explicit RunWriter(PairSorter& owner);

  bool put(const std::uint8_t* key, std::uint32_t record) {
    const std::size_t k = previous_.size();
    if (pairs_ > 0 && std::memcmp(previous_.data(), key, k) == 0) {
      block_[used_++] = kSameKey;
    } else {
      block_[used_++] = kNewKey;
      std::memcpy(block_ + used_, key, k);
      used_ += k;
      std::memcpy(previous_.data(), key, k);
    }
    return put_record(record);
  }

  // The pairs of one distinct key, `count` records of it in order: the
  // bytes put() writes pair by pair, without comparing each key with the
  // one before (only the first can be a new key).
  bool put_group(const std::uint8_t* key, const std::uint32_t* records, std::size_t count) {
    if (count == 0) return true;
    if (!put(key, records[0])) return false;
    for (std::size_t i = 1; i < count; ++i) {
      block_[used_++] = kSameKey;
      if (!put_record(records[i])) return false;
    }
    return true;
  }

  // Writes what is left; the run as it now stands in the file.
  bool finish(Run& run) {
    if (!flush()) return false;
    run = {start_, owner_.temp_end_ - start_, pairs_};
    return true;
  }

 private:
  bool put_record(std::uint32_t record) {
    put_be32(block_ + used_, record);
    used_ += kRecordBytes;
    // A block holds thousands of pairs of a frequent key: the ticks follow
    // the pairs, not only the writes.
    if (++pairs_ % kPairsPerTick == 0) work_tick();
    return used_ < kBlockBytes || flush();
  }

  bool flush() {
    if (used_ == 0) return true;
    if (!owner_.write_temp(owner_.temp_end_, block_, used_)) return false;
    owner_.temp_end_ += used_;
    used_ = 0;
    return true;
  }

  PairSorter& owner_;
  std::uint64_t start_;
  std::uint8_t* block_;  // the owner's run block: under kBlockBytes used, then one entry more at most
  std::size_t used_ = 0;
  std::vector<std::uint8_t> previous_;
  std::uint64_t pairs_ = 0;
};

// A k-way merge of sorted runs of the temporary file, each read through a
// buffer of its own. Ties cannot occur: the record numbers differ.
class PairSorter::Merge {
 public:
  // The buffers lie side by side in `buffers`, buffer_bytes() each.
  Merge(PairSorter& owner, const std::vector<Run>& runs, std::uint8_t* buffers) : owner_(owner) {
    sources_.resize(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      Source& s = sources_[i];
      s.run = runs[i];
      s.buffer = buffers + i * buffer_bytes(owner_.pair_size_);
      s.key.resize(static_cast<std::size_t>(owner_.key_length_));
      if (advance(s)) heap_.push_back(static_cast<int>(i));
    }
    std::make_heap(heap_.begin(), heap_.end(), Later{this});
  }

  // A block and the longest entry that may straddle its end.
  static std::size_t buffer_bytes(std::size_t pair_size) { return kBlockBytes + pair_size + 1; }

  // The next pair in order; the key stays valid until the next call.
  bool next(const std::uint8_t*& key, std::uint32_t& record) {
    if (last_ >= 0) {
      Source& s = sources_[static_cast<std::size_t>(last_)];
      if (advance(s)) {
        if (still_least(s)) {
          key = s.key.data();
          record = s.record;
          return true;
        }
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
    if (owner_.limits_.key_runs)
      next_has_key_ = !heap_.empty() && std::memcmp(head(heap_.front()).key.data(), s.key.data(), s.key.size()) == 0;
    key = s.key.data();
    record = s.record;
    return true;
  }

 private:
  struct Source {
    Run run;
    std::uint64_t read = 0;     // bytes of the run read into the buffer so far
    std::uint64_t pairs = 0;    // pairs of the run taken so far
    std::uint8_t* buffer = nullptr;
    std::size_t pos = 0;
    std::size_t end = 0;
    std::vector<std::uint8_t> key;  // the current pair
    std::uint32_t record = 0;
    bool same_key = false;  // the current pair's key is the one before it in the run
  };
  const Source& head(int source) const { return sources_[static_cast<std::size_t>(source)]; }

  // Whether the pair the run of the last pair has just given comes next
  // without asking the heap: its key is the last pair's (the entry said
  // so), and the least head of the other runs, which has not moved since,
  // has another key (so a greater one) or a later record. A frequent key's
  // pairs thus come out of one run after another, not one heap step each.
  bool still_least(const Source& s) const {
    if (!owner_.limits_.key_runs || !s.same_key) return false;
    return !next_has_key_ || s.record < head(heap_.front()).record;
  }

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
  // run that ends too soon. Asked twice a pair: the reading kept apart.
  bool ensure(Source& s, std::size_t n) { return s.end - s.pos >= n || refill(s, n); }

  [[gnu::noinline]] bool refill(Source& s, std::size_t n) {
    std::size_t left = s.end - s.pos;
    std::memmove(s.buffer, s.buffer + s.pos, left);
    s.pos = 0;
    s.end = left;
    std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer_bytes(owner_.pair_size_) - left, s.run.bytes - s.read));
    if (want > 0) {
      IoResult r = owner_.temp_->read_at(s.run.offset + s.read, s.buffer + left, want);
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
    s.same_key = tag != kNewKey;
    if (tag == kNewKey) {
      if (!ensure(s, k + kRecordBytes)) return false;
      std::memcpy(s.key.data(), s.buffer + s.pos, k);
      s.pos += k;
    } else if (!ensure(s, kRecordBytes)) {
      return false;
    }
    s.record = get_be32(s.buffer + s.pos);
    s.pos += kRecordBytes;
    ++s.pairs;
    return true;
  }

  PairSorter& owner_;
  std::vector<Source> sources_;
  std::vector<int> heap_;
  int last_ = -1;         // the run of the last pair, out of the heap
  bool next_has_key_ = false;  // the least head in the heap has the last pair's key
};

// The owner's block is sized at its first run written, once.
PairSorter::RunWriter::RunWriter(PairSorter& owner)
    : owner_(owner), start_(owner.temp_end_), previous_(static_cast<std::size_t>(owner.key_length_)) {
  const std::size_t bytes = Merge::buffer_bytes(owner_.pair_size_);  // a block and the longest entry past it
  if (owner_.run_block_.size() < bytes) owner_.run_block_.resize(bytes);
  block_ = owner_.run_block_.data();
}

namespace {

// Working memory per pair (group and record number, then its place in the
// laid-out run) and per distinct key beyond its bytes (two hash slots, which
// later hold its group's size and its place in key order, the sort entry and
// the end of its group, with a little to spare).
constexpr std::size_t kBytesPerPair = 12;
constexpr std::size_t kBytesPerGroup = 8 + 16 + 8;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
// The hash table starts with this many slots and doubles while more than
// half of them are taken.
constexpr std::size_t kFirstTableSlots = 1024;
// Arrays in the working block start on this boundary.
constexpr std::size_t kArrayAlignment = 16;

using KeyHash = std::uint64_t (*)(const std::uint8_t* key, std::size_t length);
// The longest key a sorter takes (an index key is at most 256 bytes).
constexpr std::size_t kMaxKeyBytes = 256;

std::uint64_t load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// kWords is length / 8: a sorter's keys all have one length, and with the
// count of whole eight-byte chunks known the loop is laid out in full.
// kAnyLength: the count is taken from the length (keys longer than the
// longest index key).
constexpr std::size_t kAnyLength = ~std::size_t{0};
template <std::size_t kWords>
std::uint64_t hash_key_of(const std::uint8_t* key, std::size_t length) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  std::size_t i = 0;
  const std::size_t words = kWords == kAnyLength ? length / 8 : kWords;
  for (std::size_t w = 0; w < words; ++w, i += 8) {
    h = (h ^ load8(key + i)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  if (i < length) {
    // The last eight bytes, overlapping the chunks before, when there are
    // eight; else the few there are. Either way the last byte lands in the
    // lowest bits: a product carries a byte only upwards, and the slot is
    // taken from the low bits, so keys that differ only in their last bytes
    // (a numeric key's digits, behind a head that many keys share) would
    // otherwise all ask for one slot and probe along a single chain.
    if (length >= 8) {
      tail = __builtin_bswap64(load8(key + length - 8));
    } else {
      for (std::size_t b = 0; b < length; ++b) tail = (tail << 8) | key[b];
    }
  }
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

template <std::size_t... kWords>
constexpr std::array<KeyHash, sizeof...(kWords)> key_hashes(std::index_sequence<kWords...>) {
  return {&hash_key_of<kWords>...};
}

// The hash for keys of `length` bytes.
KeyHash key_hash_for(std::size_t length) {
  static constexpr auto kByWords = key_hashes(std::make_index_sequence<kMaxKeyBytes / 8 + 1>{});
  return length <= kMaxKeyBytes ? kByWords[length / 8] : &hash_key_of<kAnyLength>;
}

// Whether two keys of `length` bytes are equal; most keys that differ do
// so in their first eight bytes.
bool same_key(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
  if (length >= 8 && load8(a) != load8(b)) return false;
  return std::memcmp(a, b, length) == 0;
}

std::size_t aligned(std::size_t bytes) { return (bytes + kArrayAlignment - 1) / kArrayAlignment * kArrayAlignment; }

}  // namespace

PairSorter::PairSorter(int key_length, std::uint64_t expected_pairs, FileSystem& temporary_files,
                       SortLimits limits)
    : key_length_(key_length),
      pair_size_(static_cast<std::size_t>(key_length) + kRecordBytes),
      hash_(key_hash_for(static_cast<std::size_t>(key_length))),
      files_(temporary_files),
      limits_(limits) {
  std::size_t capacity = limits_.run_pairs;
  if (capacity == 0) capacity = std::max<std::size_t>(1, limits_.memory_bytes / kBytesPerPair);
  std::uint64_t wanted = std::max<std::uint64_t>(1, expected_pairs);
  run_capacity_ = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, wanted));
  if (limits_.merge_fan_in < 2) limits_.merge_fan_in = 2;
  batch_keys_.resize(kBatchPairs * static_cast<std::size_t>(key_length_));
  reserve_working_memory();
  reset_run();
}

PairSorter::~PairSorter() {
  merge_.reset();
  temp_.reset();
  if (!temp_name_.empty()) files_.remove_temporary(temp_name_);
}

// A run ends before a pair that would pass run_capacity_ pairs, or once its
// accounted memory reaches the bound; so it holds at most one distinct key
// more than the bound pays for, and never more keys than pairs.
void PairSorter::reserve_working_memory() {
  const std::size_t k = static_cast<std::size_t>(key_length_);
  group_capacity_ = std::min(run_capacity_, limits_.memory_bytes / (k + kBytesPerGroup) + 1);
  table_capacity_ = kFirstTableSlots;
  while (table_capacity_ < 2 * group_capacity_) table_capacity_ *= 2;
  const std::size_t pairs = run_capacity_ * sizeof(std::uint32_t);
  const std::size_t sizes[] = {
      aligned(group_capacity_ * k),                                   // keys_
      aligned(table_capacity_ * sizeof(std::uint32_t)),               // table_
      aligned(pairs), aligned(pairs), aligned(pairs),                 // pair_group_, pair_record_, out_records_
      aligned(group_capacity_ * sizeof(SortEntry)),                   // order_
      aligned(group_capacity_ * sizeof(std::uint32_t)),               // group_end_
  };
  working_bytes_ = 0;
  for (std::size_t size : sizes) working_bytes_ += size;
  // Not cleared: a page is only taken when a run first writes to it.
  working_ = std::make_unique_for_overwrite<std::uint8_t[]>(working_bytes_);
  std::uint8_t* at = working_.get();
  auto carve = [&at](std::size_t size) {
    std::uint8_t* start = at;
    at += size;
    return start;
  };
  keys_ = carve(sizes[0]);
  table_ = reinterpret_cast<std::uint32_t*>(carve(sizes[1]));
  pair_group_ = reinterpret_cast<std::uint32_t*>(carve(sizes[2]));
  pair_record_ = reinterpret_cast<std::uint32_t*>(carve(sizes[3]));
  out_records_ = reinterpret_cast<std::uint32_t*>(carve(sizes[4]));
  order_ = reinterpret_cast<SortEntry*>(carve(sizes[5]));
  group_end_ = reinterpret_cast<std::uint32_t*>(carve(sizes[6]));
}

void PairSorter::temp_failed(int generic_code, DriverCode sub_code, int os_code) {
  if (failed_) return;
  failed_ = true;
  if (!report_failures_) return;
  ErrorRecord r = driver_error(generic_code, sub_code, temp_name_, os_code);
  if (temp_name_.empty()) r.operation = "temporary sort file";
  raise_fatal(r);
}

void PairSorter::reset_run() {
  table_slots_ = std::min(kFirstTableSlots, table_capacity_);
  std::fill(table_, table_ + table_slots_, kEmptySlot);
  pair_count_ = 0;
  group_count_ = 0;
  arrivals_ascending_ = true;
  records_consecutive_ = true;
  previous_record_ = 0;
}

std::size_t PairSorter::run_memory() const {
  return pair_count_ * kBytesPerPair + group_count_ * (static_cast<std::size_t>(key_length_) + kBytesPerGroup);
}

// Doubles the table in place: the keys are the groups' own record of what
// the table held.
void PairSorter::grow_table() {
  const std::size_t k = static_cast<std::size_t>(key_length_);
  table_slots_ *= 2;
  assert(table_slots_ <= table_capacity_);
  std::fill(table_, table_ + table_slots_, kEmptySlot);
  const std::size_t mask = table_slots_ - 1;
  for (std::uint32_t g = 0; g < group_count_; ++g) {
    std::size_t slot = hash_(keys_ + g * k, k) & mask;
    while (table_[slot] != kEmptySlot) slot = (slot + 1) & mask;
    table_[slot] = g;
  }
}

// The key goes straight to its place in the batch.
char* PairSorter::key_slot() {
  return reinterpret_cast<char*>(batch_keys_.data() + batch_count_ * static_cast<std::size_t>(key_length_));
}

bool PairSorter::add(std::uint32_t record) {
  if (failed_) {
    reset_run();  // after a failure: keep taking pairs harmlessly
    batch_count_ = 0;
    return false;
  }
  const std::size_t i = batch_count_++;
  const std::uint8_t* key = batch_keys_.data() + i * static_cast<std::size_t>(key_length_);
  last_key_ = reinterpret_cast<const char*>(key);
  batch_records_[i] = record;
  batch_hashes_[i] = hash_(key, static_cast<std::size_t>(key_length_));
  __builtin_prefetch(table_ + (batch_hashes_[i] & (table_slots_ - 1)));
  if (i >= kLookAhead) prefetch_key_of(i - kLookAhead);
  return batch_count_ < kBatchPairs || take_batch();
}

// A hint only: the table may have grown or been emptied since the slot was
// asked for.
void PairSorter::prefetch_key_of(std::size_t i) const {
  const std::uint32_t group = table_[batch_hashes_[i] & (table_slots_ - 1)];
  if (group != kEmptySlot) __builtin_prefetch(keys_ + std::size_t{group} * static_cast<std::size_t>(key_length_));
}

bool PairSorter::take_batch() {
  const std::size_t k = static_cast<std::size_t>(key_length_);
  const std::size_t count = batch_count_;
  batch_count_ = 0;
  // The keys of the last pairs added (those of the others are asked for).
  for (std::size_t i = count > kLookAhead ? count - kLookAhead : 0; i < count; ++i) prefetch_key_of(i);
  for (std::size_t i = 0; i < count; ++i) {
    if (!take_pair(batch_keys_.data() + i * k, batch_hashes_[i], batch_records_[i])) return false;
  }
  return true;
}

bool PairSorter::take_pair(const std::uint8_t* key, std::uint64_t hash, std::uint32_t record) {
  if (!failed_ && (pair_count_ >= run_capacity_ || (pair_count_ > 0 && run_memory() >= limits_.memory_bytes))) {
    spill_run();
  }
  if (failed_) {
    reset_run();
    return false;
  }
  assert(pair_count_ < run_capacity_ && !run_memory_free_);
  const std::size_t k = static_cast<std::size_t>(key_length_);
  std::size_t mask = table_slots_ - 1;
  std::size_t slot = hash & mask;
  std::uint32_t group;
  for (;;) {
    group = table_[slot];
    if (group == kEmptySlot) {
      assert(group_count_ < group_capacity_);
      group = static_cast<std::uint32_t>(group_count_++);
      table_[slot] = group;
      std::memcpy(keys_ + group * k, key, k);
      if (group_count_ * 2 > table_slots_) grow_table();
      break;
    }
    if (same_key(keys_ + group * k, key, k)) break;
    slot = (slot + 1) & mask;
  }
  if (record < previous_record_) arrivals_ascending_ = false;
  previous_record_ = record;
  if (pair_count_ == 0) first_record_ = record;
  if (records_consecutive_ && std::uint64_t{first_record_} + pair_count_ != record) {
    for (std::size_t i = 0; i < pair_count_; ++i) pair_record_[i] = static_cast<std::uint32_t>(first_record_ + i);
    records_consecutive_ = false;
  }
  if (!records_consecutive_) pair_record_[pair_count_] = record;
  pair_group_[pair_count_] = group;
  ++pair_count_;
  return true;
}

// Sorts the distinct keys, then lays out each group's records in arrival
// order (ascending record number when they came so; else sorted per group):
// the stable order of the pairs.
void PairSorter::sort_run() {
  const std::size_t k = static_cast<std::size_t>(key_length_);
  const std::uint8_t* keys = keys_;
  SortEntry* order = order_;
  for (std::uint32_t g = 0; g < group_count_; ++g) order[g] = {get_be64_prefix(keys + g * k, k), g};
  const std::size_t rest = k > kPrefixBytes ? k - kPrefixBytes : 0;
  std::sort(order, order + group_count_, [keys, k, rest](const SortEntry& a, const SortEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (rest == 0) return false;
    return std::memcmp(keys + a.index * k + kPrefixBytes, keys + b.index * k + kPrefixBytes, rest) < 0;
  });

  // The hash table is done with once the run is sorted, and holds at least
  // two slots per group: the groups' sizes, then their next free places,
  // and the groups in key order go there.
  assert(table_slots_ >= 2 * group_count_);
  std::uint32_t* place = table_;
  sorted_groups_ = table_ + group_count_;
  std::fill(place, place + group_count_, 0u);
  for (std::size_t i = 0; i < pair_count_; ++i) ++place[pair_group_[i]];
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < group_count_; ++i) {
    std::uint32_t g = order[i].index;
    std::uint32_t size = place[g];
    place[g] = end;
    end += size;
    sorted_groups_[i] = g;
    group_end_[i] = end;
  }
  sorted_count_ = group_count_;
  out_count_ = pair_count_;
  if (records_consecutive_) {
    for (std::size_t i = 0; i < pair_count_; ++i)
      out_records_[place[pair_group_[i]]++] = static_cast<std::uint32_t>(first_record_ + i);
  } else {
    for (std::size_t i = 0; i < pair_count_; ++i) out_records_[place[pair_group_[i]]++] = pair_record_[i];
  }
  if (!arrivals_ascending_) {
    std::uint32_t begin = 0;
    for (std::size_t i = 0; i < sorted_count_; ++i) {
      std::sort(out_records_ + begin, out_records_ + group_end_[i]);
      begin = group_end_[i];
    }
  }
  pair_count_ = 0;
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
  for (std::size_t g = 0; g < sorted_count_; ++g) {
    const std::uint8_t* key = keys_ + sorted_groups_[g] * k;
    if (limits_.key_runs) {
      if (!writer.put_group(key, out_records_ + i, group_end_[g] - i)) return false;
      i = group_end_[g];
      continue;
    }
    for (; i < group_end_[g]; ++i) {
      if (!writer.put(key, out_records_[i])) return false;
    }
  }
  Run run;
  if (!writer.finish(run)) return false;
  // A run holds every pair in memory, no more than a run may, and starts
  // where the run before it ends.
  assert(run.pairs == out_count_ && run.pairs <= run_capacity_);
  assert(runs_.empty() || runs_.back().offset + runs_.back().bytes == run.offset);
  runs_.push_back(run);
  sorted_count_ = 0;
  out_count_ = 0;
  reset_run();
  return true;
}

std::uint8_t* PairSorter::merge_buffers(std::size_t sources) {
  const std::size_t bytes = sources * Merge::buffer_bytes(pair_size_);
  if (run_memory_free_ && bytes <= working_bytes_) return working_.get();
  if (merge_fallback_.size() < bytes) merge_fallback_.resize(bytes);
  return merge_fallback_.data();
}

bool PairSorter::merge_passes() {
  while (runs_.size() > limits_.merge_fan_in && !failed_) {
    // A pass more over every pair, beside the build's own steps.
    std::uint64_t pairs = 0;
    for (const Run& run : runs_) pairs += run.pairs;
    work_meter().expect_more(pairs);
    std::uint64_t passed = 0;
    std::vector<Run> merged;
    for (std::size_t first = 0; first < runs_.size(); first += limits_.merge_fan_in) {
      std::size_t last = std::min(runs_.size(), first + limits_.merge_fan_in);
      std::vector<Run> group(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                             runs_.begin() + static_cast<std::ptrdiff_t>(last));
      Merge m(*this, group, merge_buffers(group.size()));
      RunWriter writer(*this);
      const std::uint8_t* key = nullptr;
      std::uint32_t record = 0;
      while (m.next(key, record)) {
        if (!writer.put(key, record)) return false;
        if (++passed % kPairsPerAdvance == 0) work_meter().advance(kPairsPerAdvance);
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
  if (batch_count_ > 0 && !take_batch()) return false;
  if (runs_.empty()) {
    sort_run();
    return true;
  }
  if (pair_count_ > 0 && !spill_run()) return false;
  // Every pair is in the temporary file: the merge reads through the
  // working block.
  run_memory_free_ = true;
  if (!merge_passes()) return false;
  merge_ = std::make_unique<Merge>(*this, runs_, merge_buffers(runs_.size()));
  return !failed_;
}

bool PairSorter::next(const char*& key, std::uint32_t& record) {
  if (merge_) {
    const std::uint8_t* merged = nullptr;
    if (!merge_->next(merged, record)) return false;
    key = reinterpret_cast<const char*>(merged);
    return true;
  }
  if (cursor_ >= out_count_) return false;
  while (cursor_ >= group_end_[group_cursor_]) ++group_cursor_;
  key = reinterpret_cast<const char*>(keys_ + sorted_groups_[group_cursor_] * static_cast<std::size_t>(key_length_));
  record = out_records_[cursor_++];
  return true;
}

}  // namespace wrdfrq::ntx
