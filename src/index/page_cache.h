// The pages of one index file held in memory. Up to kCachePages buffers; a
// new page takes the least recently used buffer that is neither pinned nor
// changed. When no other is left, the cache holds on: every page it takes
// from then on gets a buffer of its own, up to most_held() buffers, and only
// there are the changed ones written (at once, the old way, when most_held()
// is kCachePages). The page asked for last is found without a lookup. A walk
// that keeps moving forward through the file is read ahead in 256 KB blocks.
//
// Invariants: every buffer is filed under the offset it holds, and no other;
// the page asked for last is one of them, and the most recently used; the
// buffers stand in the order of their last use, oldest first; no buffer has
// fewer than no pins; the read-ahead holds whole pages within its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "index/index_file_format.h"
#include "index/page_store.h"

namespace wrdfrq::ntx {

struct CachedPage {
  std::uint32_t offset = 0;
  PageBytes bytes{};
  bool changed = false;
  int pins = 0;  // a pinned page is never reused for another offset
  std::uint64_t last_use = 0;
  // The buffers in the order of their last use (the cache's to keep).
  CachedPage* older = nullptr;
  CachedPage* newer = nullptr;
};

class PageCache {
 public:
  // Pages kept in memory; a search or an insertion uses a handful per level.
  static constexpr std::size_t kCachePages = 64;
  // A walk that keeps moving forward through the file reads this much at a
  // time: a built index lays its leaves out nearly in key order, so an
  // ordered walk reads each block once instead of one page per call.
  static constexpr std::size_t kReadAheadBytes = 256 * 1024;
  // Buffers held at most once every one is changed or pinned: an index kept
  // up key by key whose pages all change (the frequency index of a count)
  // then reads nothing back and writes each page once, when the change is
  // completed or the file closed, instead of every page many times over.
  static constexpr std::size_t kMostHeldPages = 16384;

  static std::size_t most_held() { return most_held_; }
  // For tests: kCachePages writes the changed pages as soon as no buffer is
  // free, the old way. Returns the bound before.
  static std::size_t hold_at_most(std::size_t pages) {
    const std::size_t before = most_held_;
    most_held_ = pages < kCachePages ? kCachePages : pages;
    return before;
  }

  explicit PageCache(PageStore& store) : store_(store) {}
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The page at `offset`, read from the store when not held; with `load`
  // false a new page, whose bytes the caller sets.
  CachedPage* find(std::uint32_t offset, bool load = true) {
    // A walk and an upkeep ask for the same page several times in a row.
    // The page found last is the newest in the order of use already.
    if (last_found_ != nullptr && last_found_->offset == offset) {
      last_found_->last_use = ++use_clock_;
      return last_found_;
    }
    return look_up(offset, load);
  }
  // Whether find(offset) would give the page found last: nothing to read.
  bool found_last(std::uint32_t offset) const { return last_found_ != nullptr && last_found_->offset == offset; }
  // The bytes find(offset) would give where it would neither read from nor
  // write to the store: the page held (`held` set), or the read-ahead block
  // holding it with a buffer to be had that writes no changed page. Null
  // otherwise. Nothing of the cache changes (the order of use neither).
  const std::uint8_t* bytes_without_store(std::uint32_t offset, bool& held) const;

  // Writes the changed pages (all, or the unpinned ones), consecutive pages
  // in one write; they are unchanged afterwards.
  void write_changed(bool unpinned_only);
  bool has_changed_pages() const;
  // The store was written from `offset` for `length` bytes: a read-ahead
  // block that overlaps it holds what the file held before, and goes.
  void written(std::uint64_t offset, std::size_t length);
  // Forgets every page held (changed or not), read ahead or loaded last.
  void clear();

  std::size_t size() const { return pages_.size(); }
  // Empty when the invariants hold, else the first one broken.
  std::string broken_invariant() const;

  // Counters for tests and benchmarks.
  std::uint64_t page_reads() const { return page_reads_; }  // pages loaded
  std::uint64_t read_calls() const { return read_calls_; }  // reads from the store

 private:
  CachedPage* look_up(std::uint32_t offset, bool load);
  CachedPage* victim() const;
  // Makes `page` the newest in the order of use (linking it in when new).
  void make_newest(CachedPage* page, bool linked);
  void load(std::uint32_t offset, std::uint8_t* destination);
  bool read_ahead_holds(std::uint64_t offset) const {
    return offset >= read_ahead_start_ && offset - read_ahead_start_ + kPageSize <= read_ahead_bytes_;
  }
  void drop_read_ahead();

  static inline std::size_t most_held_ = kMostHeldPages;

  PageStore& store_;
  // Holding on: no buffer was free, so a new page takes a new buffer without
  // a search, until most_held() or until the changed pages are written.
  bool holding_ = false;
  std::vector<std::unique_ptr<CachedPage>> pages_;
  std::unordered_map<std::uint32_t, CachedPage*> by_offset_;
  CachedPage* last_found_ = nullptr;  // the page asked for last, while it holds that offset
  std::uint64_t use_clock_ = 0;
  CachedPage* oldest_ = nullptr;  // the ends of the order of use
  CachedPage* newest_ = nullptr;

  // Read-ahead of a forward walk: read_ahead_bytes_ (whole pages, 0 when
  // none is held) of the file from read_ahead_start_, in a buffer kept.
  std::vector<std::uint8_t> read_ahead_;
  std::size_t read_ahead_bytes_ = 0;
  std::uint64_t read_ahead_start_ = 0;
  std::optional<std::uint32_t> last_load_;  // the page loaded last

  std::uint64_t page_reads_ = 0;
  std::uint64_t read_calls_ = 0;
};

}  // namespace wrdfrq::ntx
