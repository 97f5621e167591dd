#include "index/page_cache.h"

#include <algorithm>
#include <cstring>

namespace wrdfrq::ntx {

void PageCache::make_newest(CachedPage* page, bool linked) {
  if (linked) {
    if (page == newest_) return;
    // Out of its place (it is not the newest, so one is newer).
    page->newer->older = page->older;
    if (page->older != nullptr) page->older->newer = page->newer;
    else oldest_ = page->newer;
  }
  page->older = newest_;
  page->newer = nullptr;
  if (newest_ != nullptr) newest_->newer = page;
  else oldest_ = page;
  newest_ = page;
}

CachedPage* PageCache::look_up(std::uint32_t offset, bool load) {
  ++use_clock_;
  if (auto it = by_offset_.find(offset); it != by_offset_.end()) {
    it->second->last_use = use_clock_;
    make_newest(it->second, true);
    last_found_ = it->second;
    return it->second;
  }
  CachedPage* slot = nullptr;
  if (pages_.size() >= kCachePages) {
    slot = holding_ ? nullptr : victim();
    if (slot == nullptr && pages_.size() >= most_held_) {
      // Every free buffer holds a page whose writing was put off: write them
      // now (a pinned page may be in the middle of a change and waits).
      write_changed(/*unpinned_only=*/true);
      slot = victim();
    } else if (slot == nullptr) {
      holding_ = true;
    }
  }
  if (slot == nullptr) {
    pages_.push_back(std::make_unique<CachedPage>());
    slot = pages_.back().get();
    make_newest(slot, false);
    by_offset_.emplace(offset, slot);
  } else {
    // The buffer's entry is filed again under the new offset: no entry is
    // freed and made anew for every page a walk loads.
    auto entry = by_offset_.extract(slot->offset);
    entry.key() = offset;
    by_offset_.insert(std::move(entry));
    make_newest(slot, true);
  }
  slot->offset = offset;
  slot->changed = false;
  slot->last_use = use_clock_;
  last_found_ = slot;
  if (load) this->load(offset, slot->bytes.data());
  return slot;
}

const std::uint8_t* PageCache::bytes_without_store(std::uint32_t offset, bool& held) const {
  held = false;
  if (auto it = by_offset_.find(offset); it != by_offset_.end()) {
    held = true;
    return it->second->bytes.data();
  }
  if (!read_ahead_holds(offset)) return nullptr;
  // The buffer look_up would take: a free one, a new one while holding on,
  // or else the changed pages written first.
  if (pages_.size() >= kCachePages && (holding_ || victim() == nullptr) && pages_.size() >= most_held_)
    return nullptr;
  return read_ahead_.data() + (offset - read_ahead_start_);
}

// The least recently used buffer that is neither pinned nor changed; null
// when there is none. The order of use is walked from its oldest end, so
// the first such buffer is the one.
CachedPage* PageCache::victim() const {
  for (CachedPage* p = oldest_; p != nullptr; p = p->newer) {
    if (p->pins == 0 && !p->changed) return p;
  }
  return nullptr;
}

void PageCache::load(std::uint32_t offset, std::uint8_t* destination) {
  ++page_reads_;
  // Forward: within a block past the page loaded last. The block then
  // starts right after that page, so that the pages a walk passes over on
  // its way up (stored after their children) and down again are in it.
  const bool forward = last_load_ && offset > *last_load_ && offset - *last_load_ < kReadAheadBytes;
  const std::uint64_t block_start = forward ? *last_load_ + std::uint64_t{kPageSize} : offset;
  last_load_ = offset;
  if (!read_ahead_holds(offset) && forward) {
    // The block holds what the file holds now; a write through the store
    // drops it (written), and pages changed in the cache are found there
    // before a load.
    if (read_ahead_.empty()) read_ahead_.resize(kReadAheadBytes);
    ++read_calls_;
    IoResult r = store_.read_block(block_start, read_ahead_.data(), kReadAheadBytes);
    read_ahead_bytes_ = r.bytes / kPageSize * kPageSize;
    read_ahead_start_ = block_start;
  }
  if (read_ahead_holds(offset)) {
    std::memcpy(destination, read_ahead_.data() + (offset - read_ahead_start_), kPageSize);
    return;
  }
  ++read_calls_;
  IoResult r = store_.read_block(offset, destination, kPageSize);
  if (r.bytes != kPageSize) {
    std::memset(destination, 0, kPageSize);
    store_.read_failed(r.os_code);
  }
}

void PageCache::drop_read_ahead() {
  read_ahead_bytes_ = 0;
  read_ahead_start_ = 0;
}

void PageCache::written(std::uint64_t offset, std::size_t length) {
  if (read_ahead_bytes_ != 0 && offset < read_ahead_start_ + read_ahead_bytes_ &&
      read_ahead_start_ < offset + length)
    drop_read_ahead();
}

void PageCache::clear() {
  drop_read_ahead();
  last_load_.reset();
  last_found_ = nullptr;
  oldest_ = newest_ = nullptr;
  holding_ = false;
  pages_.clear();
  by_offset_.clear();
}

bool PageCache::has_changed_pages() const {
  return std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return p->changed; });
}

void PageCache::write_changed(bool unpinned_only) {
  std::vector<CachedPage*> changed;
  for (auto& p : pages_) {
    if (p->changed && (!unpinned_only || p->pins == 0)) changed.push_back(p.get());
  }
  if (changed.empty()) return;
  holding_ = false;  // buffers are free again
  std::sort(changed.begin(), changed.end(),
            [](const CachedPage* a, const CachedPage* b) { return a->offset < b->offset; });
  std::vector<std::uint8_t> block;
  std::size_t i = 0;
  while (i < changed.size()) {
    std::size_t j = i + 1;
    while (j < changed.size() && j - i < kPagesPerWrite &&
           changed[j]->offset == changed[j - 1]->offset + kPageSize)
      ++j;
    if (j - i == 1) {
      store_.write_block(changed[i]->offset, changed[i]->bytes.data(), kPageSize);
    } else {
      block.clear();
      for (std::size_t x = i; x < j; ++x)
        block.insert(block.end(), changed[x]->bytes.begin(), changed[x]->bytes.end());
      store_.write_block(changed[i]->offset, block.data(), block.size());
    }
    for (std::size_t x = i; x < j; ++x) changed[x]->changed = false;
    i = j;
  }
}

std::string PageCache::broken_invariant() const {
  if (by_offset_.size() != pages_.size()) return "a page buffer filed under no offset or under two";
  for (const auto& p : pages_) {
    auto it = by_offset_.find(p->offset);
    if (it == by_offset_.end() || it->second != p.get())
      return "the page buffer of offset " + std::to_string(p->offset) + " is not filed under it";
    if (p->pins < 0) return "the page at offset " + std::to_string(p->offset) + " has fewer than no pins";
  }
  if (last_found_ != nullptr) {
    auto it = by_offset_.find(last_found_->offset);
    if (it == by_offset_.end() || it->second != last_found_) return "the page found last is not held";
    if (last_found_ != newest_) return "the page found last is not the newest in the order of use";
  }
  std::size_t in_order = 0;
  for (const CachedPage* p = oldest_; p != nullptr; p = p->newer, ++in_order) {
    if (p->newer != nullptr && (p->newer->older != p || p->newer->last_use <= p->last_use))
      return "the order of use does not follow the pages' last uses";
    if (in_order > pages_.size()) break;
  }
  if (in_order != pages_.size()) return "a page buffer missing from the order of use, or there twice";
  if (read_ahead_bytes_ % kPageSize != 0 || read_ahead_bytes_ > read_ahead_.size())
    return "the read-ahead holds a part of a page or more than its buffer";
  return {};
}

}  // namespace wrdfrq::ntx
