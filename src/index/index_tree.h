// The B-tree of one index file: ordered navigation, the two searches, key
// insertion and key removal, and the redistribution of two sibling pages.
// It works on pages of the IndexFile only; completing a change (writing the
// changed pages and the header) is left to the caller.
//
// Tree invariants kept by every change: all leaves lie at the same depth;
// an in-order walk gives the keys in ascending byte order, equal keys in the
// order they were inserted (ascending record number after a build); every
// page other than the root holds at least half page keys once the index has
// been built or changed by insertion or removal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "index/index_file.h"

namespace wrdfrq::ntx {

struct PathStep {
  std::uint32_t page = 0;
  int index = 0;  // the entry taken; in the last step, the current key
};

// A position on a key of the tree, with the path from the root down to it.
struct Position {
  std::vector<PathStep> path;
  bool at_end = true;  // no current key (past the last, or before the first)
};

// Redistributes the keys of two sibling pages through the parent's key at
// entry `separator` (left page: child of that entry; right page: the next
// child). The left page receives the first floor((a + b + 1) / 2) items of
// left keys, separator, right keys; returns that number.
int redistribute(PageRef& parent, int separator, PageRef& left, PageRef& right);

class IndexTree {
 public:
  explicit IndexTree(IndexFile& file) : file_(file) {}

  // Ordered moves; false when there is no key to stand on (at end).
  bool go_first(Position& pos);
  bool go_last(Position& pos);
  bool step_forward(Position& pos);
  bool step_back(Position& pos);
  std::uint32_t record_at(const Position& pos);
  std::string key_at(const Position& pos);

  // Normal mode: the first key that compares >= the search key over its
  // significant length. True when that key compares equal.
  bool seek(const char* key, int significant, Position& pos);
  // The entry holding exactly this key and record number.
  bool find_record(const char* key, std::uint32_t record, Position& pos);

  // Puts the key after every key equal to it.
  void insert(const char* key, std::uint32_t record);
  // False when the entry is not in the tree.
  bool remove(const char* key, std::uint32_t record);

 private:
  bool climb_to_next(Position& pos);
  void descend_leftmost(Position& pos, std::uint32_t page);
  void descend_rightmost(Position& pos, std::uint32_t page);
  void rebalance(std::vector<PathStep>& path);

  // The three steps of an insertion: the path to the leaf where the key
  // belongs (taken or laid as the first of kept_paths_); a full page's item
  // placed by moving keys to a sibling with room (false when neither sibling
  // has it); a full page split, the new page taking the lower half, giving
  // the item that goes up to the parent (none when the root itself split and
  // the tree grew a level).
  void descend_to_insert(const char* key);
  bool take_kept_path(const char* key);
  void kept_path_first(std::size_t i);
  // The kept paths no longer lead where they did: the pages above the
  // leaves changed, or the file was emptied.
  void forget_kept_paths() { kept_count_ = 0; }
  bool insert_by_redistribution(const std::vector<PathStep>& path, std::size_t level, const PageItem& item);
  std::optional<PageItem> split_to_insert(const std::vector<PathStep>& path, std::size_t level, const PageItem& item);

  IndexFile& file_;

  // The paths of the last insertions, kept while only leaves change (a
  // redistribution, split or removal changes the pages above them). The
  // keys around a path in the pages above bound the keys its leaf takes, so
  // an insertion between them starts at that leaf: appended counts land in
  // a few leaves over and over. Most recently used first; valid for the
  // file's generation they were taken in.
  struct KeptPath {
    std::vector<PathStep> path;
    bool has_lower = false;  // lower <= key
    bool has_upper = false;  // key < upper
    std::string lower;
    std::string upper;
  };
  static constexpr std::size_t kKeptPaths = 8;
  std::array<KeptPath, kKeptPaths> kept_paths_;
  std::array<std::uint8_t, kKeptPaths> kept_order_{};  // the first kept_count_: slots, most recent first
  std::size_t kept_count_ = 0;
  std::uint64_t kept_generation_ = 0;
};

// The bulk build: pages laid bottom-up from pairs that arrive in key order,
// stored at the end of the file in the order they are completed, then the
// right edge filled up to half page by redistribution.
class IndexBuilder {
 public:
  explicit IndexBuilder(IndexFile& file);
  void add(const char* key, std::uint32_t record);
  // Stores the right edge, fixes it up, and sets the root. Returns the root.
  std::uint32_t finish();

 private:
  KeyPage level(std::size_t l) { return KeyPage(levels_[l].data(), file_.geometry()); }
  void start_level(std::size_t l);

  IndexFile& file_;
  std::vector<PageBytes> levels_;  // the page being filled at each level
};

}  // namespace wrdfrq::ntx
