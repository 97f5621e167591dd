// Helpers for the index store's tests: the in-memory file system, the fault
// double and the recording error handler under their short names, an index
// file over memory, and a walker that checks the tree's invariants.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/fault_file_system.h"
#include "files/host_files.h"
#include "files/memory_file_system.h"
#include "index/index_file.h"
#include "index/index_tree.h"
#include "index/page_store.h"
#include "index/pair_sorter.h"
#include "values/error.h"
#include "values/recording_handler.h"

namespace wrdfrq::ntx::testing {

using wrdfrq::FaultFileSystem;
using wrdfrq::MemoryData;
using wrdfrq::MemoryFile;
using wrdfrq::MemoryFileSystem;

// The recording handler, installed while it lives, for the tests that look
// for an error ending the program: that end is not a failure here.
class RecordingHandlerAllowingEnd final : public wrdfrq::testing::InstalledRecordingHandler {
 public:
  RecordingHandlerAllowingEnd() { trace_ends = false; }
};

// A numeric key of a whole number as its fixed-width text encodes it.
inline std::string numeric_key(long long value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  std::string out(static_cast<std::size_t>(width), ' ');
  encode_numeric_text(text, out.data());
  return out;
}

inline std::string char_key(std::string_view value, int k) {
  std::string out(static_cast<std::size_t>(k), ' ');
  encode_character_key(value, k, out.data());
  return out;
}

// An index file over memory, ready to be built; its calls go through
// `faults`, which counts them and can make them fail.
struct MemoryIndex {
  MemoryFileSystem store;
  FaultFileSystem faults{store};
  std::shared_ptr<MemoryData> data;
  std::unique_ptr<IndexFile> file;

  MemoryIndex(KeyDescription key, std::string expression = "nr", std::string name = "test.ntx") {
    OpenResult created = faults.create(name);
    data = store.files.at(name);
    file = std::make_unique<IndexFile>(std::move(created.file), name, expression, key);
  }
  std::uint64_t size() const { return data->bytes.size(); }
  const std::uint8_t* at(std::uint32_t offset) const {
    return reinterpret_cast<const std::uint8_t*>(data->bytes.data()) + offset;
  }
  IndexHeader header() const { return decode_header(at(0)); }

  // Builds from pairs in record order (key of record i+1 is keys[i]).
  bool build(const std::vector<std::string>& keys, FileSystem& temp, SortLimits limits = {}) {
    if (!file->reset()) return false;
    IndexBuilder builder(*file);
    if (!keys.empty()) {
      PairSorter sorter(file->key().length, keys.size(), temp, limits);
      for (std::size_t i = 0; i < keys.size(); ++i) {
        std::memcpy(sorter.key_slot(), keys[i].data(), keys[i].size());
        if (!sorter.add(static_cast<std::uint32_t>(i + 1))) return false;
      }
      if (!sorter.finish()) return false;
      const char* key = nullptr;
      std::uint32_t record = 0;
      while (sorter.next(key, record)) builder.add(key, record);
      if (sorter.failed()) return false;
    }
    builder.finish();
    return file->complete();
  }
};

// A page store over bytes in memory that lists its writes; page p of a
// filled store holds the byte p % 251 throughout.
struct BytesStore final : PageStore {
  std::string bytes;
  std::vector<std::pair<std::uint64_t, std::size_t>> writes;  // offset, length
  std::size_t reads = 0;
  std::vector<int> failed_reads;

  static std::uint8_t page_byte(std::uint32_t offset) { return static_cast<std::uint8_t>(offset / kPageSize % 251); }
  void fill(std::uint32_t pages) {
    bytes.clear();
    for (std::uint32_t p = 0; p < pages; ++p) bytes.append(kPageSize, static_cast<char>(page_byte(p * kPageSize)));
  }

  IoResult read_block(std::uint64_t offset, std::uint8_t* destination, std::size_t length) override {
    ++reads;
    if (offset >= bytes.size()) return {};
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes.size() - offset));
    std::memcpy(destination, bytes.data() + offset, n);
    return {n, 0};
  }
  bool write_block(std::uint64_t offset, const std::uint8_t* data, std::size_t length) override {
    writes.emplace_back(offset, length);
    if (bytes.size() < offset + length) bytes.resize(static_cast<std::size_t>(offset + length), '\0');
    std::memcpy(bytes.data() + offset, data, length);
    return true;
  }
  void read_failed(int os_code) override { failed_reads.push_back(os_code); }
};

// Keys and record numbers of a page, in the order of its offset table.
struct PageContent {
  std::vector<std::uint32_t> records;
  std::vector<std::uint32_t> children;  // n + 1 entries, the rightmost last
};

inline PageContent page_content(IndexFile& file, std::uint32_t offset) {
  PageRef p = file.page(offset);
  KeyPage v = p.view();
  PageContent c;
  for (int i = 0; i < v.count(); ++i) c.records.push_back(v.record(i));
  for (int i = 0; i <= v.count(); ++i) c.children.push_back(v.child(i));
  return c;
}

inline std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// The entries in key order by the ordered moves.
inline std::vector<std::pair<std::string, std::uint32_t>> walk(IndexFile& file) {
  IndexTree tree(file);
  Position pos;
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (bool ok = tree.go_first(pos); ok; ok = tree.step_forward(pos))
    out.emplace_back(tree.key_at(pos), tree.record_at(pos));
  return out;
}

// Checks the tree: a valid permutation in every offset table, at most m
// keys per page and at least half page outside the root, every leaf at one
// depth, keys in order across separators, no page reached twice. Returns
// the entries in key order through `entries`; an empty string when sound.
inline std::string check_tree(IndexFile& file, std::vector<std::pair<std::string, std::uint32_t>>* entries,
                              bool require_half = true) {
  const PageGeometry& g = file.geometry();
  std::set<std::uint32_t> seen;
  int leaf_depth = -1;
  std::string error;
  std::vector<std::pair<std::string, std::uint32_t>> out;
  auto visit = [&](auto&& self, std::uint32_t offset, int depth) -> void {
    if (!error.empty()) return;
    if (offset == 0 || offset % kPageSize != 0 || !seen.insert(offset).second) {
      error = "bad or repeated page " + std::to_string(offset);
      return;
    }
    PageRef p = file.page(offset);
    KeyPage v = p.view();
    int n = v.count();
    if (n > g.max_keys) error = "page " + std::to_string(offset) + " overfull";
    if (require_half && offset != file.root() && n < g.half_page)
      error = "page " + std::to_string(offset) + " underfull: " + std::to_string(n);
    std::set<std::uint16_t> slots;
    for (int i = 0; i <= g.max_keys; ++i) {
      std::uint16_t e = v.entry(i);
      bool valid = e >= g.first_slot() && (e - g.first_slot()) % static_cast<std::size_t>(g.item_size()) == 0 &&
                   e < g.slots_end();
      if (!valid || !slots.insert(e).second) error = "bad offset table in page " + std::to_string(offset);
    }
    if (!error.empty()) return;
    bool leaf = v.child(0) == 0;
    for (int i = 0; i <= n; ++i) {
      if ((v.child(i) == 0) != leaf) error = "mixed leaf/inner page " + std::to_string(offset);
    }
    if (leaf) {
      if (leaf_depth < 0) leaf_depth = depth;
      if (leaf_depth != depth) error = "leaves at different depths";
    }
    for (int i = 0; i <= n && error.empty(); ++i) {
      if (!leaf) self(self, v.child(i), depth + 1);
      if (i < n) out.emplace_back(std::string(v.key_view(i)), v.record(i));
    }
  };
  visit(visit, file.root(), 0);
  for (std::size_t i = 1; i < out.size() && error.empty(); ++i)
    if (out[i - 1].first > out[i].first) error = "keys out of order at " + std::to_string(i);
  if (entries) *entries = out;
  return error;
}

}  // namespace wrdfrq::ntx::testing
