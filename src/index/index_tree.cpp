/*
 * Moves through, searches, changes and bulk-builds a B-tree whose inner pages hold keys of their
 * own, not copies of leaf keys. A path from the root, one page and the entry taken there per step,
 * stands in for parent links when the code climbs again. An insertion into a full leaf tries a
 * sibling through redistribute, then a split that hands a separator to the level above; a removal
 * takes a key out of a leaf and repairs the path upward. Recent insertion paths are reused while
 * only leaves change, so code that alters inner pages must drop them. The bulk build fills one
 * page per level and needs finish after the last add.
 */
#include "index/index_tree.h"

#include <array>
#include <cstring>

#include "values/bytes.h"
#include "values/work_poll.h"

namespace wrdfrq::ntx {

namespace {

// The smallest entry whose key sorts after the given one (n when none does):
// an inserted key goes after every key equal to it. Keys of one index are
// all k bytes long, so the byte order is memcmp's.
int first_entry_after(const KeyPage& v, const char* key, std::size_t k) {
  // Keys before lo sort at or before the given key, keys from hi on sort after it. With keys A, B,
  // B, C and a new B the search ends at 3, behind both equal keys.
  int lo = 0;
  int hi = v.count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (std::memcmp(v.key(mid), key, k) > 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

namespace {

// Room for the items of two sibling pages and their separator, side by
// side: fewer than two pages' slots.
using ItemBytes = std::array<std::uint8_t, 2 * kPageSize>;

void put_item(std::uint8_t* at, std::uint32_t child, std::uint32_t record, const char* key, std::size_t k) {
  put_le32(at + slot::kChild, child);
  put_le32(at + slot::kRecord, record);
  std::memcpy(at + slot::kKey, key, k);
}

// Appends the page's keys (first to last, before `end`) as item bytes.
std::uint8_t* copy_items(const KeyPage& v, int first, int end, std::uint8_t* at, std::size_t size) {
  // The returned address is just past the last item copied, where the next item goes.
  for (int i = first; i < end; ++i, at += size) std::memcpy(at, v.item_bytes(i), size);
  return at;
}

}  // namespace

// Lays left keys, separator and right keys out as one run of a + b + 1 items, then cuts it again.
// With a = 10 and b = 3, t is 7: items 0 to 6 go left, item 7 goes up, and the last 6 go right.
// The run is built in a buffer because both pages are overwritten from it.
int redistribute(PageRef& parent, int separator, PageRef& left, PageRef& right) {
  KeyPage p = parent.view();
  KeyPage l = left.view();
  KeyPage r = right.view();
  int a = l.count();
  int b = r.count();
  int t = (a + b + 1) / 2;
  // The left page already has its share, as with 5 and 5 or 5 and 4 keys, so no page is touched or
  // marked.
  if (t == a) return t;
  const std::size_t k = static_cast<std::size_t>(p.key_view(separator).size());
  const std::size_t size = k + slot::kOverhead;
  ItemBytes items;
  std::uint8_t* at = copy_items(l, 0, a, items.data(), size);
  // On its way down the separator takes the left page's rightmost child, whose keys lie between
  // the left page's last key and the separator.
  put_item(at, l.rightmost(), p.record(separator), p.key(separator), k);
  copy_items(r, 0, b, at + size, size);
  const std::uint32_t right_rightmost = r.rightmost();
  const std::uint8_t* middle = items.data() + static_cast<std::size_t>(t) * size;
  // The middle item leaves its child behind as the left page's rightmost child, since only its
  // record and key move up; the parent's entry must go on pointing to the left page.
  l.assign_item_bytes(items.data(), t, get_le32(middle + slot::kChild));
  p.set_item(separator, left.offset(), get_le32(middle + slot::kRecord),
             reinterpret_cast<const char*>(middle + slot::kKey));
  r.assign_item_bytes(middle + size, a + b - t, right_rightmost);
  parent.mark_changed();
  left.mark_changed();
  right.mark_changed();
  return t;
}

// --- Navigation ----------------------------------------------------------

void IndexTree::descend_leftmost(Position& pos, std::uint32_t page) {
  // Adds to the path without clearing it, so a move can extend the path it already has. The child
  // of a leaf entry is 0, which ends the loop.
  while (page != 0) {
    PageRef p = file_.page(page);
    pos.path.push_back({page, 0});
    page = p.view().child(0);
  }
}

void IndexTree::descend_rightmost(Position& pos, std::uint32_t page) {
  while (page != 0) {
    PageRef p = file_.page(page);
    KeyPage v = p.view();
    int n = v.count();
    // A leaf step stands on the last key, n - 1, while an inner step takes entry n, which has a
    // child but no key. climb_to_next later recognizes such a step by its index being equal to the
    // count.
    if (v.leaf()) {
      pos.path.push_back({page, n - 1});
      return;
    }
    pos.path.push_back({page, n});
    page = v.rightmost();
  }
}

bool IndexTree::go_first(Position& pos) {
  pos.path.clear();
  descend_leftmost(pos, file_.root());
  PageRef leaf = file_.page(pos.path.back().page);
  pos.at_end = leaf.view().count() == 0;
  return !pos.at_end;
}

bool IndexTree::go_last(Position& pos) {
  pos.path.clear();
  PageRef root = file_.page(file_.root());
  // An empty root is handled before the descent, which would otherwise record index -1 for it.
  if (root.view().count() == 0) {
    pos.path.push_back({file_.root(), 0});
    pos.at_end = true;
    return false;
  }
  descend_rightmost(pos, file_.root());
  pos.at_end = false;
  return true;
}

// From a path whose last step has run past its page's keys, climbs to the
// first page where the entry taken is a key.
bool IndexTree::climb_to_next(Position& pos) {
  // An ancestor's index names the child that was entered, and the key of that same entry follows
  // everything under that child. If the index equals the count, the climb came out of the
  // rightmost child and must go on up.
  pos.path.pop_back();
  while (!pos.path.empty()) {
    PathStep& top = pos.path.back();
    PageRef p = file_.page(top.page);
    if (top.index < p.view().count()) return true;
    pos.path.pop_back();
  }
  pos.at_end = true;
  return false;
}

bool IndexTree::step_forward(Position& pos) {
  if (pos.at_end || pos.path.empty()) return false;
  PathStep& last = pos.path.back();
  PageRef p = file_.page(last.page);
  KeyPage v = p.view();
  if (v.leaf()) {
    if (++last.index < v.count()) return true;
    return climb_to_next(pos);
  }
  // The key after an inner key is the leftmost one under the next child. The index moves before
  // the descent because the descent appends to pos.path, which can invalidate last, and because a
  // later climb reads the new index.
  ++last.index;
  descend_leftmost(pos, v.child(last.index));
  return true;
}

bool IndexTree::step_back(Position& pos) {
  if (pos.at_end || pos.path.empty()) return false;
  PathStep& last = pos.path.back();
  PageRef p = file_.page(last.page);
  KeyPage v = p.view();
  // The key before an inner key is the last one under the child of the same entry. The index stays
  // as it is, since it also names the child now entered.
  if (!v.leaf()) {
    descend_rightmost(pos, v.child(last.index));
    return true;
  }
  if (last.index > 0) {
    --last.index;
    return true;
  }
  pos.path.pop_back();
  while (!pos.path.empty()) {
    PathStep& top = pos.path.back();
    // Having come up from child j, the preceding key is j - 1; child 0 has no key before it on
    // this page.
    if (top.index > 0) {
      --top.index;
      return true;
    }
    pos.path.pop_back();
  }
  // The path is empty here, so step_forward cannot come back from before the first key; a new
  // go_first, go_last or seek is needed.
  pos.at_end = true;
  return false;
}

// The position must stand on a key, because after running off either end the path may be empty.
std::uint32_t IndexTree::record_at(const Position& pos) {
  PageRef p = file_.page(pos.path.back().page);
  return p.view().record(pos.path.back().index);
}

std::string IndexTree::key_at(const Position& pos) {
  PageRef p = file_.page(pos.path.back().page);
  return std::string(p.view().key_view(pos.path.back().index));
}

// --- Searches --------------------------------------------------------------

bool IndexTree::seek(const char* key, int significant, Position& pos) {
  const int k = file_.geometry().key_length;
  pos.path.clear();
  pos.at_end = false;
  std::uint32_t page = file_.root();
  while (true) {
    PageRef p = file_.page(page);
    KeyPage v = p.view();
    int lo = 0;
    int hi = v.count();
    while (lo < hi) {  // smallest i with key(i) >= search key
      int mid = (lo + hi) / 2;
      // The inexact comparison treats a shorter search key as equal to a stored key that begins
      // with it. Searching AB among AAZ, ABC and ABD therefore stops at ABC.
      if (compare_keys(key, significant, v.key(mid), k, false) <= 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    pos.path.push_back({page, lo});
    // The descent goes on even when key(lo) is equal, because earlier equal keys may lie under its
    // child. If the leaf has none, the climb returns to that ancestor key.
    std::uint32_t child = v.child(lo);
    if (child == 0) {
      if (lo == v.count() && !climb_to_next(pos)) return false;
      break;
    }
    page = child;
  }
  // The key reached may be greater than the one sought; the position then stays on it and the
  // result is false.
  std::string found = key_at(pos);
  return compare_keys(key, significant, found.data(), k, false) == 0;
}

bool IndexTree::find_record(const char* key, std::uint32_t record, Position& pos) {
  const int k = file_.geometry().key_length;
  if (!seek(key, k, pos)) return false;
  // Equal keys are adjacent in key order, so the walk can stop at the first different key. Its
  // cost grows with the number of duplicates in front of the record.
  while (!pos.at_end) {
    PageRef p = file_.page(pos.path.back().page);
    KeyPage v = p.view();
    int i = pos.path.back().index;
    if (compare_keys(key, k, v.key(i), k, true) != 0) return false;
    if (v.record(i) == record) return true;
    step_forward(pos);
  }
  return false;
}

// --- Insertion ---------------------------------------------------------------

void IndexTree::insert(const char* key, std::uint32_t record) {
  const std::size_t k = static_cast<std::size_t>(file_.geometry().key_length);
  if (take_kept_path(key)) {
    PathStep& at = kept_paths_[kept_order_[0]].path.back();
    PageRef leaf = file_.page(at.page);
    // Earlier insertions may have shifted this leaf's entries, so its index is searched anew. The
    // steps above it still hold, because kept paths survive only leaf changes.
    at.index = first_entry_after(leaf.view(), key, k);
  } else {
    descend_to_insert(key);
  }
  const std::vector<PathStep>& path = kept_paths_[kept_order_[0]].path;
  // A path without steps has no bounds either and would match any key at the next insertion, so it
  // must not stay kept.
  if (path.empty()) {  // no root page
    forget_kept_paths();
    return;
  }
  // Most insertions end in a leaf with room, and change nothing else.
  {
    PageRef leaf = file_.page(path.back().page);
    KeyPage v = leaf.view();
    if (!v.full()) {
      v.insert(path.back().index, 0, record, key);
      leaf.mark_changed();
      return;
    }
  }
  PageItem item{0, record, std::string(key, k)};
  // Goes from the leaf toward the root. After a split, item is the separator whose child is the
  // new lower page; put at the index taken on the way down, it stands just before the entry that
  // still points to the old page.
  for (std::size_t level = path.size(); level-- > 0;) {
    PageRef p = file_.page(path[level].page);
    KeyPage v = p.view();
    if (!v.full()) {
      v.insert(path[level].index, item.child, item.record, item.key.data());
      p.mark_changed();
      break;
    }
    // The root has no sibling to share with, so a full root goes straight to the split.
    if (level > 0 && insert_by_redistribution(path, level, item)) break;
    std::optional<PageItem> separator = split_to_insert(path, level, item);
    if (!separator) break;
    item = std::move(*separator);
  }
  forget_kept_paths();  // pages above the leaves changed
}

// Puts the kept path whose leaf takes this key first.
bool IndexTree::take_kept_path(const char* key) {
  if (kept_generation_ != file_.generation()) {
    kept_generation_ = file_.generation();
    forget_kept_paths();
  }
  const std::size_t k = static_cast<std::size_t>(file_.geometry().key_length);
  for (std::size_t i = 0; i < kept_count_; ++i) {
    const KeptPath& kept = kept_paths_[kept_order_[i]];
    // The lower bound is inclusive and the upper one exclusive, to match first_entry_after: a key
    // equal to a bound belongs behind it. Between D and M, a new D belongs to this leaf but a new
    // M to a later one.
    if (kept.has_lower && std::memcmp(kept.lower.data(), key, k) > 0) continue;
    if (kept.has_upper && std::memcmp(kept.upper.data(), key, k) <= 0) continue;
    kept_path_first(i);
    return true;
  }
  return false;
}

// Only the slot numbers move, not the paths and their strings. With order 3, 1, 2 and i = 2 the
// result is 2, 3, 1.
void IndexTree::kept_path_first(std::size_t i) {
  const std::uint8_t slot = kept_order_[i];
  for (; i > 0; --i) kept_order_[i] = kept_order_[i - 1];
  kept_order_[0] = slot;
}

namespace {
// A kept bound takes the k bytes of a key; after the first, in place.
void copy_key(std::string& bound, const char* key, std::size_t k) {
  if (bound.size() != k) bound.resize(k);
  std::memcpy(bound.data(), key, k);
}
}  // namespace

// The path from the root, kept first (in place of the least recently used).
void IndexTree::descend_to_insert(const char* key) {
  if (kept_count_ < kKeptPaths) {
    // Forgetting resets only the count, so slots are handed out again from 0 and the first
    // kept_count_ entries stay distinct. Once all are in use, the last entry is the one
    // overwritten below.
    kept_order_[kept_count_] = static_cast<std::uint8_t>(kept_count_);
    ++kept_count_;
  }
  kept_path_first(kept_count_ - 1);
  KeptPath& kept = kept_paths_[kept_order_[0]];
  const std::size_t k = static_cast<std::size_t>(file_.geometry().key_length);
  kept.path.clear();
  // A missing bound means the path runs along that edge of the tree, where its leaf takes keys
  // without limit on that side.
  kept.has_lower = kept.has_upper = false;
  std::uint32_t page = file_.root();
  while (page != 0) {
    PageRef p = file_.page(page);
    KeyPage v = p.view();
    const int i = first_entry_after(v, key, k);
    kept.path.push_back({page, i});
    page = v.child(i);
    // Stops before the bounds are taken: a leaf's own keys lie inside its range and would narrow
    // it wrongly.
    if (page == 0) break;
    // The deepest keys around the path bound its leaf most closely.
    if (i > 0) {
      copy_key(kept.lower, v.key(i - 1), k);
      kept.has_lower = true;
    }
    if (i < v.count()) {
      copy_key(kept.upper, v.key(i), k);
      kept.has_upper = true;
    }
  }
}

bool IndexTree::insert_by_redistribution(const std::vector<PathStep>& path, std::size_t level, const PageItem& item) {
  const PageGeometry& g = file_.geometry();
  PageRef p = file_.page(path[level].page);
  const int i = path[level].index;
  PageRef parent = file_.page(path[level - 1].page);
  KeyPage pv = parent.view();
  const int j = path[level - 1].index;
  PageRef sibling;
  bool sibling_is_right = false;
  if (j < pv.count() && pv.child(j + 1) != 0) {
    sibling = file_.page(pv.child(j + 1));
    sibling_is_right = true;
  } else if (j > 0 && pv.child(j - 1) != 0) {
    sibling = file_.page(pv.child(j - 1));
  } else {
    return false;
  }
  // Both pages must have room after the sharing, since the item may fall into either. With
  // max_keys 4, counts 4 and 2 become 3 and 3; counts 4 and 3 would leave the left page full
  // again.
  if (p.view().count() + sibling.view().count() > 2 * g.max_keys - 2) return false;
  PageRef left = sibling_is_right ? p : sibling;
  PageRef right = sibling_is_right ? sibling : p;
  const int separator = sibling_is_right ? j : j - 1;
  // Where the new item stands among the items of both pages and their separator.
  const int combined_index = sibling_is_right ? i : left.view().count() + 1 + i;
  const int left_count = redistribute(parent, separator, left, right);
  // Position left_count is now the separator's, so an item due there goes to the end of the left
  // page. Beyond it, the left keys and the separator are subtracted: 4 with left_count 3 gives
  // index 0 on the right.
  if (combined_index <= left_count) {
    left.view().insert(combined_index, item.child, item.record, item.key.data());
    left.mark_changed();
  } else {
    right.view().insert(combined_index - left_count - 1, item.child, item.record, item.key.data());
    right.mark_changed();
  }
  return true;
}

std::optional<PageItem> IndexTree::split_to_insert(const std::vector<PathStep>& path, std::size_t level,
                                                   const PageItem& item) {
  const std::size_t k = item.key.size();
  const std::size_t size = k + slot::kOverhead;
  PageRef p = file_.page(path[level].page);
  KeyPage v = p.view();
  const int n = v.count();
  const int i = path[level].index;
  ItemBytes items;  // the page's keys with the item put at position i
  std::uint8_t* at = copy_items(v, 0, i, items.data(), size);
  put_item(at, item.child, item.record, item.key.data(), k);
  copy_items(v, i, n, at + size, size);
  const std::uint32_t rightmost = v.rightmost();
  // Of the n + 1 items, half go to the new page, one goes up and n - half stay. With n = 4 that is
  // 2, 1 and 2.
  const int half = (n + 1) / 2;
  const std::uint8_t* middle = items.data() + static_cast<std::size_t>(half) * size;
  PageRef fresh = file_.allocate();
  fresh.view().assign_item_bytes(items.data(), half, get_le32(middle + slot::kChild));
  PageItem separator{fresh.offset(), get_le32(middle + slot::kRecord),
                     std::string(reinterpret_cast<const char*>(middle + slot::kKey), k)};
  v.assign_item_bytes(middle + size, n - half, rightmost);
  p.mark_changed();
  if (level > 0) return separator;
  // The old root keeps its offset and becomes the rightmost child of a new root with one key. The
  // depth grows here for every leaf at once, so the leaves stay level.
  PageRef root = file_.allocate();
  KeyPage rv = root.view();
  rv.insert(0, separator.child, separator.record, separator.key.data());
  rv.set_rightmost(p.offset());
  file_.set_root(root.offset());
  return std::nullopt;
}

// --- Removal ---------------------------------------------------------------

bool IndexTree::remove(const char* key, std::uint32_t record) {
  // Removal can replace a key in an inner page or merge pages, and both the bounds and the steps
  // of kept paths depend on those.
  forget_kept_paths();
  Position pos;
  if (!find_record(key, record, pos)) return false;
  std::vector<PathStep>& path = pos.path;
  PageRef holder = file_.page(path.back().page);
  KeyPage hv = holder.view();
  // Read before the descent extends path; that step then serves rebalance as the child taken, and
  // path.back() is the leaf in either case.
  int i = path.back().index;
  if (!hv.leaf()) {
    // Take the predecessor's place: the last key of the rightmost leaf under child i.
    descend_rightmost(pos, hv.child(i));
    PageRef leaf = file_.page(path.back().page);
    KeyPage lv = leaf.view();
    int last = path.back().index;
    hv.set_item(i, hv.child(i), lv.record(last), lv.key(last));
    holder.mark_changed();
  }
  PageRef leaf = file_.page(path.back().page);
  leaf.view().remove(path.back().index);
  leaf.mark_changed();
  rebalance(path);
  return true;
}

void IndexTree::rebalance(std::vector<PathStep>& path) {
  const PageGeometry& g = file_.geometry();
  for (std::size_t level = path.size() - 1; level > 0; --level) {
    PageRef p = file_.page(path[level].page);
    // A page that still has half a page of keys leaves its ancestors unchanged, so the repair ends
    // here.
    if (p.view().count() >= g.half_page) break;
    PageRef parent = file_.page(path[level - 1].page);
    KeyPage pv = parent.view();
    int j = path[level - 1].index;
    if (pv.count() == 0) break;
    PageRef left, right;
    int separator;
    if (j > 0) {
      left = file_.page(pv.child(j - 1));
      right = p;
      separator = j - 1;
    } else {
      left = p;
      right = file_.page(pv.child(1));
      separator = 0;
    }
    KeyPage lv = left.view();
    KeyPage rv = right.view();
    // A merged page holds both key sets and the separator. With max_keys 4, counts 1 and 2 make
    // exactly 4 and merge; counts 1 and 3 would make 5, so they are shared as 2 and 2 and the
    // parent keeps its count.
    if (lv.count() + rv.count() + 1 > g.max_keys) {
      redistribute(parent, separator, left, right);
      break;
    }
    // Merge the right page into the left one; the separator comes down.
    std::vector<PageItem> items = lv.items();
    items.push_back({lv.rightmost(), pv.record(separator), std::string(pv.key_view(separator))});
    std::vector<PageItem> right_items = rv.items();
    items.insert(items.end(), right_items.begin(), right_items.end());
    lv.assign(items, 0, items.size(), rv.rightmost());
    left.mark_changed();
    // Removing the separator also drops the entry that led to the left page, so the entry now at
    // that index still leads to the right page and must be pointed to the left one. The parent has
    // lost a key and is checked in the next round.
    pv.remove(separator);
    pv.set_child(separator, left.offset());
    parent.mark_changed();
    file_.give_up(right);
  }
  PageRef root = file_.page(file_.root());
  KeyPage rv = root.view();
  // A root without keys but with a child has lost its last separator in a merge, and the tree
  // becomes one level lower. An empty leaf has no child and stays as the root of an empty tree.
  if (rv.count() == 0 && rv.rightmost() != 0) {
    std::uint32_t only_child = rv.rightmost();
    file_.give_up(root);
    file_.set_root(only_child);
  }
}

// --- Bulk build --------------------------------------------------------------

IndexBuilder::IndexBuilder(IndexFile& file) : file_(file) { levels_.reserve(kMaxLevels); }

void IndexBuilder::start_level(std::size_t l) {
  if (l == levels_.size()) levels_.emplace_back();
  level(l).start_empty();
}

void IndexBuilder::add(const char* key, std::uint32_t record) {
  const int m = file_.geometry().max_keys;
  std::uint32_t child = 0;
  std::size_t l = 0;
  if (levels_.empty()) start_level(0);
  // A key that meets a full page is not put into the next page of that level but goes up as the
  // separator behind the stored one. With max_keys 2, keys 1 and 2 fill a leaf; key 3 stores it
  // and lands one level up with that leaf as its child; key 4 starts the new leaf.
  while (level(l).count() >= m) {
    KeyPage full = level(l);
    // The page completed in the round below becomes the rightmost child here; for a leaf child is
    // still 0.
    full.set_rightmost(child);
    child = file_.store_sequential(levels_[l].data());
    start_level(l);
    ++l;
    if (l == levels_.size()) start_level(l);
  }
  KeyPage v = level(l);
  int n = v.count();
  v.set_item(n, child, record, key);
  v.set_count(n + 1);
}

std::uint32_t IndexBuilder::finish() {
  const int half = file_.geometry().half_page;
  if (levels_.empty()) start_level(0);
  level(0).set_rightmost(0);
  std::uint32_t root = 0;
  bool short_page = false;
  // Goes bottom-up, because each page needs the offset of the stored page below it as its
  // rightmost child.
  for (std::size_t l = 0; l < levels_.size(); ++l) {
    bool is_root = l + 1 == levels_.size();
    if (!is_root && level(l).count() < half) short_page = true;
    std::uint32_t offset = file_.store_sequential(levels_[l].data());
    if (is_root)
      root = offset;
    else
      level(l + 1).set_rightmost(offset);
  }
  file_.set_root(root);
  if (short_page) {
    // Fill the right edge up to half page from each page's left sibling.
    std::uint32_t page = root;
    // Goes top-down, so that a page has received keys, and thus a left sibling for its rightmost
    // child, before that child is looked at. With max_keys 2 and keys 1 to 3, the last leaf is
    // empty under root key 3; sharing leaves 1 on the left, 2 in the root and 3 on the right.
    while (page != 0) {
      PageRef p = file_.page(page);
      KeyPage v = p.view();
      int n = v.count();
      if (n == 0) break;
      PageRef c = file_.page(v.rightmost());
      if (c.view().count() < half) {
        PageRef left = file_.page(v.child(n - 1));
        redistribute(p, n - 1, left, c);
      }
      page = c.view().leaf() ? 0 : c.offset();
    }
  }
  return root;
}

}  // namespace wrdfrq::ntx
