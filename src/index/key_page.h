// A key page in memory: a view over its 1024 bytes that reads and changes
// the key count, the offset table and the item slots. Keys are inserted and
// removed by permuting the offset-table entries, never by moving slots.
//
// Invariant kept by every change: the entries 0..m are a permutation of the
// m + 1 slots; entries 0..n-1 are the keys in key order, entry n holds the
// rightmost child, entries n+1..m the unused slots.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_file_format.h"

namespace wrdfrq::ntx {

// One key with its record number and child page, taken out of a page when
// pages are reorganised (redistribution, split, merge).
struct PageItem {
  std::uint32_t child = 0;
  std::uint32_t record = 0;
  std::string key;
};

class KeyPage {
 public:
  KeyPage(std::uint8_t* bytes, const PageGeometry& geometry) : b_(bytes), g_(&geometry) {}

  int count() const { return get_le16(b_ + page::kKeyCount); }
  void set_count(int n) { put_le16(b_ + page::kKeyCount, static_cast<std::uint16_t>(n)); }
  bool full() const { return count() >= g_->max_keys; }

  std::uint16_t entry(int i) const { return get_le16(b_ + page::kOffsetTable + page::kEntrySize * i); }
  void set_entry(int i, std::uint16_t offset) {
    put_le16(b_ + page::kOffsetTable + page::kEntrySize * i, offset);
  }

  // Entry i may be n: its child is the rightmost child.
  std::uint32_t child(int i) const { return get_le32(b_ + entry(i) + slot::kChild); }
  std::uint32_t record(int i) const { return get_le32(b_ + entry(i) + slot::kRecord); }
  const char* key(int i) const { return reinterpret_cast<const char*>(b_ + entry(i) + slot::kKey); }
  std::string_view key_view(int i) const { return {key(i), static_cast<std::size_t>(g_->key_length)}; }
  void set_child(int i, std::uint32_t child) { put_le32(b_ + entry(i) + slot::kChild, child); }
  void set_item(int i, std::uint32_t child, std::uint32_t record, const char* key) {
    std::uint8_t* s = b_ + entry(i);
    put_le32(s + slot::kChild, child);
    put_le32(s + slot::kRecord, record);
    std::memcpy(s + slot::kKey, key, static_cast<std::size_t>(g_->key_length));
  }
  std::uint32_t rightmost() const { return child(count()); }
  void set_rightmost(std::uint32_t child) { set_child(count(), child); }
  bool leaf() const { return child(0) == 0; }

  // A page as started: all zero, entry i at slot i, no keys, no children.
  void start_empty() {
    std::memset(b_, 0, kPageSize);
    for (int i = 0; i < g_->entries(); ++i) set_entry(i, static_cast<std::uint16_t>(g_->initial_slot(i)));
  }

  // Puts an item before entry i (0..n) into the first unused slot.
  void insert(int i, std::uint32_t child, std::uint32_t record, const char* key) {
    int n = count();
    assert(0 <= i && i <= n && n < g_->max_keys);  // room for one more, in the keys or after them
    std::uint16_t free_slot = entry(n + 1);
    std::memmove(b_ + page::kOffsetTable + page::kEntrySize * (i + 1),
                 b_ + page::kOffsetTable + page::kEntrySize * i, page::kEntrySize * (n + 1 - i));
    set_entry(i, free_slot);
    set_item(i, child, record, key);
    set_count(n + 1);
  }

  // Drops key i (0..n-1) together with its child reference; its slot
  // becomes the first unused one.
  void remove(int i) {
    int n = count();
    assert(0 <= i && i < n);
    std::uint16_t freed = entry(i);
    std::memmove(b_ + page::kOffsetTable + page::kEntrySize * i,
                 b_ + page::kOffsetTable + page::kEntrySize * (i + 1), page::kEntrySize * (n - i));
    set_entry(n, freed);
    set_count(n - 1);
  }

  // The bytes of key i's slot: child page, record number and key, as an
  // item is stored (item_size bytes).
  const std::uint8_t* item_bytes(int i) const { return b_ + entry(i); }
  // Rewrites the page to hold `count` items laid side by side in key order
  // (item_size bytes each, as item_bytes gives them) and the rightmost
  // child: the bytes assign() writes, without taking the items apart.
  void assign_item_bytes(const std::uint8_t* items, int count, std::uint32_t rightmost) {
    assert(0 <= count && count <= g_->max_keys);
    start_empty();
    const std::size_t size = static_cast<std::size_t>(g_->item_size());
    for (int n = 0; n < count; ++n) std::memcpy(b_ + g_->initial_slot(n), items + n * size, size);
    set_count(count);
    set_rightmost(rightmost);
  }

  PageItem item(int i) const { return {child(i), record(i), std::string(key_view(i))}; }
  std::vector<PageItem> items() const {
    std::vector<PageItem> out;
    out.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) out.push_back(item(i));
    return out;
  }
  // Rewrites the page to hold exactly items [first, last) and the rightmost child.
  void assign(const std::vector<PageItem>& items, std::size_t first, std::size_t last, std::uint32_t rightmost) {
    assert(first <= last && last <= items.size() && last - first <= static_cast<std::size_t>(g_->max_keys));
    start_empty();
    int n = 0;
    for (std::size_t j = first; j < last; ++j, ++n) set_item(n, items[j].child, items[j].record, items[j].key.data());
    set_count(n);
    set_rightmost(rightmost);
  }

 private:
  std::uint8_t* b_;
  const PageGeometry* g_;
};

}  // namespace wrdfrq::ntx
