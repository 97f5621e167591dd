// Test doubles and helpers for the index store: an in-memory file system
// with injectable faults, an error handler that records what it is given,
// and a walker that checks the tree's invariants.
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

#include "files/host_files.h"
#include "index/index_file.h"
#include "index/index_tree.h"
#include "index/pair_sorter.h"
#include "values/error.h"

namespace wrdfrq::ntx::testing {

struct MemoryData {
  std::vector<std::uint8_t> bytes;
  std::size_t write_calls = 0;
  std::size_t read_calls = 0;
  bool fail_reads = false;
  std::optional<std::uint64_t> fail_writes_after;  // bytes written before writes fail
  std::uint64_t written = 0;
  bool committed = false;
};

class MemoryFile final : public HostFile {
 public:
  MemoryFile(std::shared_ptr<MemoryData> data, std::string name) : d_(std::move(data)), name_(std::move(name)) {}
  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    ++d_->read_calls;
    if (d_->fail_reads) return {0, 5};
    if (offset >= d_->bytes.size()) return {0, 0};
    std::size_t n = std::min<std::size_t>(length, d_->bytes.size() - offset);
    std::memcpy(buffer, d_->bytes.data() + offset, n);
    return {n, 0};
  }
  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    ++d_->write_calls;
    if (d_->fail_writes_after && d_->written + length > *d_->fail_writes_after) return {0, 112};
    d_->written += length;
    if (d_->bytes.size() < offset + length) d_->bytes.resize(offset + length);
    std::memcpy(d_->bytes.data() + offset, buffer, length);
    return {length, 0};
  }
  int truncate(std::uint64_t length) override {
    d_->bytes.resize(length);
    return 0;
  }
  std::uint64_t size() override { return d_->bytes.size(); }
  int commit() override {
    d_->committed = true;
    return 0;
  }
  const std::string& name() const override { return name_; }

 private:
  std::shared_ptr<MemoryData> d_;
  std::string name_;
};

class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::shared_ptr<MemoryData>> files;
  int refuse_create_times = 0;  // create() fails this many times
  int refuse_create_code = 5;
  bool refuse_temporary = false;
  std::optional<std::uint64_t> temporary_writes_fail_after;
  bool temporary_reads_fail = false;
  int temporaries_made = 0;

  bool erase(const std::string& name) override { return files.erase(name) > 0; }
  bool exists(const std::string& name) override { return files.count(name) > 0; }
  OpenResult create(const std::string& name) override {
    if (refuse_create_times > 0) {
      --refuse_create_times;
      return {nullptr, refuse_create_code};
    }
    auto d = std::make_shared<MemoryData>();
    files[name] = d;
    return {std::make_unique<MemoryFile>(d, name), 0};
  }
  OpenResult open_exclusive(const std::string& name) override {
    auto it = files.find(name);
    if (it == files.end()) return {nullptr, 2};
    return {std::make_unique<MemoryFile>(it->second, name), 0};
  }
  OpenResult open_shared_read(const std::string& name) override { return open_exclusive(name); }
  OpenResult create_temporary() override {
    if (refuse_temporary) return {nullptr, 5};
    std::string name = "/tmp/sort" + std::to_string(++temporaries_made);
    auto d = std::make_shared<MemoryData>();
    d->fail_writes_after = temporary_writes_fail_after;
    d->fail_reads = temporary_reads_fail;
    files[name] = d;
    return {std::make_unique<MemoryFile>(d, name), 0};
  }
  void remove_temporary(const std::string& full_name) override { files.erase(full_name); }
  std::size_t temporaries_left() const {
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const auto& f) {
      return f.first.rfind("/tmp/", 0) == 0;
    }));
  }
};

// Records every error; answers Default when it is offered, Retry when only
// that is, and otherwise ends "the program" as the real handler does.
class RecordingHandler final : public ErrorHandler {
 public:
  std::vector<ErrorRecord> records;
  int retries_left = 0;  // answer Retry this many times when offered
  RecordingHandler() { previous_ = set_error_handler(this); }
  ~RecordingHandler() override { set_error_handler(previous_); }
  Answer handle(ErrorRecord& record) override {
    records.push_back(record);
    if (record.can_retry && retries_left > 0) {
      --retries_left;
      return Answer::Retry;
    }
    if (record.can_default) return Answer::Default;
    throw ProgramEnd{1, true};
  }

 private:
  ErrorHandler* previous_ = nullptr;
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

// An index file over memory, ready to be built.
struct MemoryIndex {
  std::shared_ptr<MemoryData> data = std::make_shared<MemoryData>();
  std::unique_ptr<IndexFile> file;

  MemoryIndex(KeyDescription key, std::string expression = "nr", std::string name = "test.ntx") {
    file = std::make_unique<IndexFile>(std::make_unique<MemoryFile>(data, name), name, expression, key);
  }
  std::uint64_t size() const { return data->bytes.size(); }
  const std::uint8_t* at(std::uint32_t offset) const { return data->bytes.data() + offset; }
  IndexHeader header() const { return decode_header(data->bytes.data()); }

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
