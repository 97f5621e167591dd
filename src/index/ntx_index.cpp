#include "index/ntx_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "index/index_errors.h"
#include "index/remembered_builds.h"
#include "tables/table_file.h"
#include "tables/work_area.h"
#include "values/call_chain.h"
#include "values/work_meter.h"
#include "values/work_poll.h"

namespace wrdfrq::ntx {

namespace {
SortLimits g_sort_limits;
// The table is read in blocks of about this size.
constexpr std::size_t kReadBlockBytes = 64 * 1024;
// Pairs laid into pages between two work ticks (and two advances of the
// work meter): the work poll's clock is then read every 65536 pairs, a few
// milliseconds, and a build of a few hundred thousand keys moves the title.
constexpr std::uint64_t kPairsPerTick = 256;
}  // namespace

void set_sort_limits(const SortLimits& limits) { g_sort_limits = limits; }
SortLimits sort_limits() { return g_sort_limits; }

NtxIndex::NtxIndex(std::unique_ptr<IndexFile> file, KeyExpression expression)
    : file_(std::move(file)), expression_(std::move(expression)), tree_(*file_) {
  const Field& field = expression_.field();
  key_holds_field_ = !expression_.negated() && field.type == FieldType::Character &&
                     field.width == file_->key().length;
  current_key_.assign(static_cast<std::size_t>(file_->key().length), ' ');
}

NtxIndex::~NtxIndex() { close(); }

bool NtxIndex::build(WorkArea& area) {
  StepGuard guard("INDEXBUILD");
  return start_build() && read_and_lay(area);
}

bool NtxIndex::read_and_lay(WorkArea& area) {
  const KeyDescription& key = file_->key();
  const std::uint32_t count = area.record_count();
  if (count == 0) return lay_pages(nullptr);
  // Each pair is taken once as its record is read, and once laid.
  work_meter().begin(2 * std::uint64_t{count});
  PairSorter sorter(key.length, count, file_system(), g_sort_limits);
  const std::size_t length = area.record_length();
  const std::uint32_t per_block = static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadBlockBytes / length));
  std::vector<char> block(static_cast<std::size_t>(std::min(per_block, count)) * length);
  for (std::uint32_t first = 1; first <= count; first += per_block) {
    std::uint32_t n = std::min(per_block, count - first + 1);
    area.read_records(first, n, block.data());
    for (std::uint32_t i = 0; i < n; ++i) {
      expression_.evaluate(block.data() + static_cast<std::size_t>(i) * length, key, sorter.key_slot());
      if (!sorter.add(first + i)) return false;
    }
    work_meter().advance(n);
    work_tick();
  }
  return lay_pages(&sorter);
}

bool NtxIndex::build_from_sorter(WorkArea& area, PairSorter& sorter, const std::function<bool()>& still_sound) {
  StepGuard guard("INDEXBUILD");
  if (!start_build()) return false;
  if (area.record_count() == 0) return lay_pages(nullptr);
  // The table's pending writes go to the file now, as the reading of a
  // build would send them, so a write error comes at the same moment.
  area.table().flush();
  if (!still_sound()) return read_and_lay(area);
  work_meter().begin(area.record_count());  // the pairs are only laid
  return lay_pages(&sorter);
}

void NtxIndex::forget_entry() {
  position_valid_ = false;
  entry_held_ = false;
}

bool NtxIndex::start_build() {
  as_built_ = false;
  forget_entry();
  noted_key_.reset();
  return file_->reset();
}

bool NtxIndex::lay_pages(PairSorter* sorter) {
  IndexBuilder builder(*file_);
  if (sorter != nullptr) {
    if (!sorter->finish()) return false;
    const char* pair_key = nullptr;
    std::uint32_t record = 0;
    std::uint64_t laid = 0;
    while (sorter->next(pair_key, record)) {
      builder.add(pair_key, record);
      if (++laid % kPairsPerTick == 0) {
        work_meter().advance(kPairsPerTick);
        work_tick();
      }
    }
    if (sorter->failed()) return false;
  }
  builder.finish();
  as_built_ = file_->complete();
  if (as_built_) work_meter().end();
  return as_built_;
}

bool NtxIndex::adopt() {
  forget_entry();
  noted_key_.reset();
  as_built_ = file_->adopt_as_built();
  return as_built_;
}

std::string NtxIndex::record_key(WorkArea& area) {
  std::string key(static_cast<std::size_t>(file_->key().length), ' ');
  std::string_view image = area.record_image();
  expression_.evaluate(image.data(), file_->key(), key.data());
  return key;
}

void NtxIndex::note_key(WorkArea& area) {
  noted_key_ = record_key(area);
  noted_record_ = area.record_number();
}

void NtxIndex::upkeep(WorkArea& area, bool appended) {
  StepGuard guard("INDEXUPKEEP");
  const int k = file_->key().length;
  std::uint32_t record = area.record_number();
  std::string key = record_key(area);
  bool changed = false;
  if (appended) {
    tree_.insert(key.data(), record);
    changed = true;
  } else if (noted_key_ && noted_record_ == record &&
             compare_keys(key.data(), k, noted_key_->data(), k, true) != 0) {
    if (!tree_.remove(noted_key_->data(), record)) {
      noted_key_.reset();
      raise_fatal(driver_error(generic::kCorruption, sub_code::kCorruption, file_->file_name()));
      return;
    }
    tree_.insert(key.data(), record);
    changed = true;
  }
  noted_key_.reset();
  if (changed) {
    as_built_ = false;
    forget_entry();
    file_->complete_later();
  }
}

void NtxIndex::rebuild(WorkArea& area) {
  StepGuard guard("INDEXREBUILD");
  build(area);
}

void NtxIndex::arrive(WorkArea& area) {
  if (position_.at_end) {
    forget_entry();
    area.go_phantom();
    return;
  }
  take_entry();
  area.go_to(held_record_);
  position_valid_ = true;
}

void NtxIndex::take_entry() {
  const PathStep& at = position_.path.back();
  take_entry(file_->peek(at.page), at.index);
}

void NtxIndex::take_entry(const KeyPage& view, int index) {
  held_record_ = view.record(index);
  if (key_holds_field_) std::memcpy(current_key_.data(), view.key(index), current_key_.size());
  entry_held_ = true;
}

// Within a leaf the next key is the next entry of the same page.
void NtxIndex::step_forward() {
  PathStep& last = position_.path.back();
  KeyPage view = file_->peek(last.page);
  if (view.leaf() && last.index + 1 < view.count()) {
    ++last.index;
    return;
  }
  tree_.step_forward(position_);
}

void NtxIndex::go_top(WorkArea& area) {
  area.write_back();
  tree_.go_first(position_);
  arrive(area);
}

// Makes the position stand on the current record's entry.
bool NtxIndex::locate_current(WorkArea& area) {
  std::uint32_t record = area.record_number();
  if (position_valid_ && !position_.at_end &&
      (entry_held_ ? held_record_ : tree_.record_at(position_)) == record)
    return true;
  std::string key = record_key(area);
  if (tree_.find_record(key.data(), record, position_)) return true;
  // The record's key is not in the index: stand on the first key after it.
  tree_.seek(key.data(), file_->key().length, position_);
  return false;
}

void NtxIndex::skip(WorkArea& area, int n) {
  area.write_back();
  if (area.eof()) {
    if (n >= 0 || !tree_.go_last(position_)) {
      area.go_phantom();
      return;
    }
    ++n;  // the last key is the first step back
  } else if (!locate_current(area) && n > 0) {
    --n;  // already past the current record's place
  }
  for (; n > 0 && !position_.at_end; --n) step_forward();
  for (; n < 0; ++n) {
    if (!tree_.step_back(position_)) {
      tree_.go_first(position_);  // before the first key: stay on the first
      break;
    }
  }
  arrive(area);
}

// What skip(area, 1) does when the current record's entry is the one
// arrived at (locate_current's first answer) and the next entry is in the
// same leaf (step_forward's first branch), without the lookups.
bool NtxIndex::skip_at_hand(WorkArea& area) { return step_at_hand(area, nullptr); }

std::uint64_t NtxIndex::skip_at_hand_while(WorkArea& area, int field_index, std::string_view bytes) {
  if (!key_holds_field_ || expression_.field_index() != field_index || bytes.size() != current_key_.size())
    return 0;
  std::uint64_t steps = 0;
  // A handler called by the tick may close the area, and this index with
  // it: the area's test comes first, and nothing of this index is touched
  // once it fails.
  while (area.walks_at_hand() && step_at_hand(area, &bytes, /*across_pages=*/true)) {
    ++steps;
    if (work_tick()) continue;
    steps += steps_on_in_leaf(area, bytes);
  }
  return steps;
}

// The step of skip(area, 1) out of a leaf (up to the entry above it) or out
// of an inner page's entry (down to the first entry of the next leaf), from
// the page `here` the walk stands in, taken where every page the step passes
// can be had without the store: read or written nothing, it can fail in
// nothing, and so needs no place in the call chain. Then the very calls of
// skip's move are made, so that the pages are taken and used in the same
// order.
bool NtxIndex::step_across_at_hand(WorkArea& area, const KeyPage& here) {
  const std::vector<PathStep>& path = position_.path;
  const PathStep& last = path.back();
  // Looked at only: these views change nothing of the cache. Of the pages
  // the move passes at most one may wait in the read-ahead block, so that
  // the buffer it takes cannot be the one another would take.
  int not_held = 0;
  auto look = [this, &not_held](std::uint32_t offset) -> std::optional<KeyPage> {
    bool held = false;
    const std::uint8_t* at = file_->bytes_at_hand(offset, held);
    if (at == nullptr || (!held && ++not_held > 1)) return std::nullopt;
    return KeyPage(const_cast<std::uint8_t*>(at), file_->geometry());
  };
  if (here.leaf()) {
    // Up to the first page above whose entry taken is a key; none: the end,
    // which the general move takes.
    if (path.size() < 2) return false;
    for (std::size_t level = path.size() - 1; level-- > 0;) {
      const std::optional<KeyPage> above = look(path[level].page);
      if (!above) return false;
      if (path[level].index < above->count()) break;
      if (level == 0) return false;
    }
  } else {
    // Down the next child's first entries to its leaf.
    for (std::uint32_t child = here.child(last.index + 1); child != 0;) {
      const std::optional<KeyPage> below = look(child);
      if (!below) return false;
      child = below->child(0);
    }
  }
  step_forward();
  arrive(area);
  return true;
}

// After a step at hand, and while no tick has called the poll since, the
// area and the page cache are as that step left them: nothing but this
// loop has run. So the next entries of the same leaf are stepped onto
// without asking again, the step's state (position, record, key) whole
// before every tick. The key handed out changes only on the step that
// leaves the run, the run's key being `bytes`. Returns on a tick that
// called the poll (the caller asks everything again), and at the run's or
// the leaf's end (the caller's next step declines, or leaves the leaf).
std::uint64_t NtxIndex::steps_on_in_leaf(WorkArea& area, std::string_view bytes) {
  PathStep& last = position_.path.back();
  const std::optional<KeyPage> at_hand = file_->peek_at_hand(last.page);  // the page the step took
  if (!at_hand || !at_hand->leaf()) return 0;  // an inner page's next entry lies below
  const KeyPage& view = *at_hand;
  const int count = view.count();
  std::uint64_t steps = 0;
  bool in_run = std::memcmp(view.key(last.index), bytes.data(), bytes.size()) == 0;
  while (in_run && last.index + 1 < count) {
    ++last.index;
    held_record_ = view.record(last.index);
    in_run = std::memcmp(view.key(last.index), bytes.data(), bytes.size()) == 0;
    if (!in_run) std::memcpy(current_key_.data(), view.key(last.index), current_key_.size());
    area.step_to(held_record_);
    ++steps;
    if (work_tick()) break;
  }
  return steps;
}

bool NtxIndex::step_at_hand(WorkArea& area, const std::string_view* key_now, bool across_pages) {
  if (!position_valid_ || position_.at_end || !entry_held_ || held_record_ != area.record_number()) return false;
  if (key_now != nullptr && std::memcmp(current_key_.data(), key_now->data(), key_now->size()) != 0) return false;
  PathStep& last = position_.path.back();
  std::optional<KeyPage> at_hand = file_->peek_at_hand(last.page);
  if (!at_hand) return false;
  const KeyPage& view = *at_hand;
  if (!view.leaf() || last.index + 1 >= view.count()) return across_pages && step_across_at_hand(area, view);
  ++last.index;
  take_entry(view, last.index);
  area.step_to(held_record_);
  return true;
}

bool NtxIndex::seek(WorkArea& area, const Value& value) {
  SearchKey search = KeyExpression::encode_value(value, file_->key());
  bool found = tree_.seek(search.bytes.data(), search.significant, position_);
  if (!found) position_.at_end = true;
  arrive(area);
  // A failed seek leaves the beginning-of-table flag false, except on an
  // empty table; a forward skip on the phantom record is the move that
  // stays there and clears it.
  if (!found && area.record_count() > 0) area.skip(1);
  area.set_found(found);
  return found;
}

bool NtxIndex::current_key_field(WorkArea& area, int field_index, std::string_view& bytes) {
  // Without the entry the arrival read (the tree changed while the area
  // moved there), the record is read from the table instead.
  if (!position_valid_ || position_.at_end || !key_holds_field_ || !entry_held_) return false;
  if (expression_.field_index() != field_index || held_record_ != area.record_number()) return false;
  bytes = current_key_;
  return true;
}

void NtxIndex::close() {
  if (file_) file_->close();
}

void NtxIndex::table_closed(const std::string& table_file_name) {
  RememberedBuilds& builds = remembered_builds();
  builds.forget(file_->file_name());
  if (!as_built_ || file_->failed()) return;
  std::optional<FileStamp> index_stamp = file_system().stamp(file_->file_name());
  std::optional<FileStamp> table_stamp = file_system().stamp(table_file_name);
  if (!index_stamp || !table_stamp) return;
  builds.remember(file_->file_name(), RememberedBuild{table_file_name, file_->key_expression(), file_->key(),
                                                      *index_stamp, *table_stamp});
}

std::unique_ptr<NtxIndex> reopen_unchanged_build(WorkArea& area, const std::string& file_name,
                                                 const std::string& key_expression, const KeyDescription& key,
                                                 const KeyExpression& expression) {
  // Taken once; remembered again when this one closes unchanged.
  const std::optional<RememberedBuild> remembered = remembered_builds().take(file_name);
  if (!remembered) return nullptr;
  const RememberedBuild& build = *remembered;
  if (!area.table().unchanged_since_open() || build.table_file_name != area.file_name()) return nullptr;
  // The file keeps the expression cut to its field's size: a longer one
  // cannot be told from another, and is built.
  if (key_expression.size() > header::kExpressionSize || build.key_expression != key_expression ||
      build.key != key)
    return nullptr;
  if (file_system().stamp(file_name) != build.index_stamp ||
      file_system().stamp(area.file_name()) != build.table_stamp)
    return nullptr;
  OpenResult opened = file_system().open_exclusive(file_name);
  if (!opened.file) return nullptr;
  auto index = std::make_unique<NtxIndex>(
      std::make_unique<IndexFile>(std::move(opened.file), file_name, key_expression, key), expression);
  if (!index->adopt()) {
    index->close();
    return nullptr;
  }
  return index;
}

}  // namespace wrdfrq::ntx
