#include "index/index_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "index/index_errors.h"
#include "values/bytes.h"

namespace wrdfrq::ntx {

namespace {
// Pages kept in memory; a search or an insertion uses a handful per level.
constexpr std::size_t kCachePages = 64;
// Consecutive pages go to the file in writes of up to this many pages.
constexpr std::size_t kPagesPerWrite = 64;
// A walk that keeps moving forward through the file reads this much at a
// time: a built index lays its leaves out nearly in key order, so an ordered
// walk reads each block once instead of one page per call.
constexpr std::size_t kReadAheadBytes = 64 * 1024;
// An adopted file is written again in blocks of this size.
constexpr std::size_t kRewriteBlockBytes = std::size_t{1} << 20;
}  // namespace

IndexFile::IndexFile(std::unique_ptr<HostFile> file, std::string file_name, std::string key_expression,
                     KeyDescription key)
    : file_(std::move(file)),
      file_name_(std::move(file_name)),
      key_expression_(std::move(key_expression)),
      key_(key),
      geometry_(PageGeometry::for_key_length(key.length)) {
  if (key_expression_.size() > header::kExpressionSize) key_expression_.resize(header::kExpressionSize);
}

IndexFile::~IndexFile() = default;

// A new generation of the file: every page held, read ahead or remembered
// belongs to the old one.
void IndexFile::forget_pages() {
  ++generation_;
  drop_read_ahead();
  last_load_.reset();
  last_found_ = nullptr;
  cache_.clear();
  by_offset_.clear();
  sequential_.clear();
}

bool IndexFile::reset() {
  forget_pages();
  failed_ = false;
  version_ = 0;
  free_head_ = 0;
  root_ = 0;
  end_of_file_.reset();
  index_changed_ = true;
  root_changed_ = true;
  full_header_due_ = true;
  header_pending_ = false;
  int os = file_->truncate(kPageSize);
  written_ = true;
  if (os != 0) {
    failed_ = true;
    raise_fatal(driver_error(generic::kWrite, sub_code::kWrite, file_name_, os));
    return false;
  }
  return true;
}

void IndexFile::set_root(std::uint32_t offset) {
  if (offset != root_) root_changed_ = true;
  root_ = offset;
}

void IndexFile::read_failed(int os_code) {
  failed_ = true;
  raise_fatal(driver_error(generic::kRead, sub_code::kRead, file_name_, os_code));
}

CachedPage* IndexFile::find_or_load(std::uint32_t offset, bool load) {
  if (!sequential_.empty()) flush_sequential();
  ++use_clock_;
  // A walk and an upkeep ask for the same page several times in a row.
  if (last_found_ != nullptr && last_found_->offset == offset) {
    last_found_->last_use = use_clock_;
    return last_found_;
  }
  if (auto it = by_offset_.find(offset); it != by_offset_.end()) {
    it->second->last_use = use_clock_;
    last_found_ = it->second;
    return it->second;
  }
  CachedPage* slot = nullptr;
  if (cache_.size() >= kCachePages) {
    // Reuse the least recently used buffer that is neither pinned nor changed.
    for (auto& p : cache_) {
      if (p->pins == 0 && !p->changed && (slot == nullptr || p->last_use < slot->last_use)) slot = p.get();
    }
    if (slot == nullptr) {
      // Every free buffer holds a page whose writing was put off: write them
      // now (a pinned page may be in the middle of a change and waits).
      write_changed_pages(/*unpinned_only=*/true);
      for (auto& p : cache_) {
        if (p->pins == 0 && !p->changed && (slot == nullptr || p->last_use < slot->last_use)) slot = p.get();
      }
    }
  }
  if (slot == nullptr) {
    cache_.push_back(std::make_unique<CachedPage>());
    slot = cache_.back().get();
  } else {
    by_offset_.erase(slot->offset);
  }
  slot->offset = offset;
  slot->changed = false;
  slot->last_use = use_clock_;
  by_offset_[offset] = slot;
  last_found_ = slot;
  if (load) load_page(offset, slot->bytes.data());
  return slot;
}

void IndexFile::load_page(std::uint32_t offset, std::uint8_t* destination) {
  ++page_reads_;
  auto in_block = [this](std::uint64_t at) {
    return at >= read_ahead_start_ && at - read_ahead_start_ + kPageSize <= read_ahead_bytes_;
  };
  // Forward: within a block past the page loaded last. The block then
  // starts right after that page, so that the pages a walk passes over on
  // its way up (stored after their children) and down again are in it.
  const bool forward = last_load_ && offset > *last_load_ && offset - *last_load_ < kReadAheadBytes;
  const std::uint64_t block_start = forward ? *last_load_ + std::uint64_t{kPageSize} : offset;
  last_load_ = offset;
  if (!in_block(offset) && forward) {
    // The block holds what the file holds now; a write through this file
    // drops it (write_block), and pages changed in the cache are found
    // there before a load.
    if (read_ahead_.empty()) read_ahead_.resize(kReadAheadBytes);
    ++read_calls_;
    IoResult r = file_->read_at(block_start, read_ahead_.data(), kReadAheadBytes);
    read_ahead_bytes_ = r.bytes / kPageSize * kPageSize;
    read_ahead_start_ = block_start;
  }
  if (in_block(offset)) {
    std::memcpy(destination, read_ahead_.data() + (offset - read_ahead_start_), kPageSize);
    return;
  }
  ++read_calls_;
  IoResult r = file_->read_at(offset, destination, kPageSize);
  if (r.bytes != kPageSize) {
    std::memset(destination, 0, kPageSize);
    read_failed(r.os_code);
  }
}

void IndexFile::drop_read_ahead() {
  read_ahead_bytes_ = 0;
  read_ahead_start_ = 0;
}

PageRef IndexFile::page(std::uint32_t offset) { return PageRef(find_or_load(offset, true), &geometry_); }

std::uint32_t IndexFile::take_end_of_file() {
  if (!end_of_file_) end_of_file_ = file_->size();
  std::uint64_t offset = *end_of_file_;
  *end_of_file_ += kPageSize;
  return static_cast<std::uint32_t>(offset);
}

PageRef IndexFile::allocate() {
  index_changed_ = true;
  if (free_head_ != 0) {
    PageRef p = page(free_head_);
    free_head_ = p.view().child(0);
    p.view().start_empty();
    p.mark_changed();
    return p;
  }
  PageRef p(find_or_load(take_end_of_file(), false), &geometry_);
  p.view().start_empty();
  p.mark_changed();
  return p;
}

void IndexFile::give_up(PageRef& p) {
  KeyPage v = p.view();
  v.start_empty();
  v.set_child(0, free_head_);
  free_head_ = p.offset();
  p.mark_changed();
  index_changed_ = true;
}

std::uint32_t IndexFile::store_sequential(const std::uint8_t* bytes) {
  std::uint32_t offset = take_end_of_file();
  if (sequential_.empty()) sequential_start_ = offset;
  sequential_.insert(sequential_.end(), bytes, bytes + kPageSize);
  index_changed_ = true;
  if (sequential_.size() >= kPagesPerWrite * kPageSize) flush_sequential();
  return offset;
}

bool IndexFile::write_block(std::uint64_t offset, const std::uint8_t* data, std::size_t length) {
  ++write_calls_;
  if (read_ahead_bytes_ != 0 && offset < read_ahead_start_ + read_ahead_bytes_ &&
      read_ahead_start_ < offset + length)
    drop_read_ahead();
  written_ = true;
  IoResult r = file_->write_at(offset, data, length);
  if (r.bytes != length) {
    failed_ = true;
    raise_fatal(driver_error(generic::kWrite, sub_code::kWrite, file_name_, r.os_code));
    return false;
  }
  return true;
}

void IndexFile::flush_sequential() {
  if (sequential_.empty()) return;
  std::vector<std::uint8_t> block;
  block.swap(sequential_);
  write_block(sequential_start_, block.data(), block.size());
  block.clear();
  sequential_.swap(block);  // keep the buffer's capacity for the next block
}

void IndexFile::write_changed_pages(bool unpinned_only) {
  std::vector<CachedPage*> changed;
  for (auto& p : cache_) {
    if (p->changed && (!unpinned_only || p->pins == 0)) changed.push_back(p.get());
  }
  if (changed.empty()) return;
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
      write_block(changed[i]->offset, changed[i]->bytes.data(), kPageSize);
    } else {
      block.clear();
      for (std::size_t x = i; x < j; ++x)
        block.insert(block.end(), changed[x]->bytes.begin(), changed[x]->bytes.end());
      write_block(changed[i]->offset, block.data(), block.size());
    }
    for (std::size_t x = i; x < j; ++x) changed[x]->changed = false;
    i = j;
  }
}

bool IndexFile::adopt_as_built() {
  forget_pages();
  end_of_file_.reset();
  PageBytes found;
  if (file_->read_at(0, found.data(), kPageSize).bytes != kPageSize) return false;
  const IndexHeader read = decode_header(found.data());
  root_ = read.root;
  version_ = read.version;
  free_head_ = read.free_head;
  PageBytes expected;
  encode_header(header_for_state(), expected.data());
  const std::uint64_t size = file_->size();
  if (expected != found || root_ == 0 || root_ % kPageSize != 0 || root_ >= size || size % kPageSize != 0)
    return false;
  failed_ = false;
  index_changed_ = root_changed_ = full_header_due_ = header_pending_ = false;
  std::vector<std::uint8_t> block(kRewriteBlockBytes);
  for (std::uint64_t at = 0; at < size; at += block.size()) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - at));
    IoResult r = file_->read_at(at, block.data(), length);
    if (r.bytes != length) {
      read_failed(r.os_code);
      return false;
    }
    if (!write_block(at, block.data(), length)) return false;
  }
  return true;
}

IndexHeader IndexFile::header_for_state() const {
  IndexHeader h;
  h.version = version_;
  h.root = root_;
  h.free_head = free_head_;
  h.item_size = static_cast<std::uint16_t>(geometry_.item_size());
  h.key_length = static_cast<std::uint16_t>(key_.length);
  h.key_decimals = static_cast<std::uint16_t>(key_.decimals);
  h.max_keys = static_cast<std::uint16_t>(geometry_.max_keys);
  h.half_page = static_cast<std::uint16_t>(geometry_.half_page);
  h.key_expression = key_expression_;
  return h;
}

void IndexFile::write_header() {
  PageBytes bytes;
  encode_header(header_for_state(), bytes.data());
  std::size_t length = full_header_due_ ? kPageSize : header::kShortWriteSize;
  if (write_block(0, bytes.data(), length)) full_header_due_ = false;
  header_pending_ = false;
}

// A completed change that allocated or gave up a page, emptied the file or
// moved the root is one header write: the version counter counts them.
void IndexFile::count_header_write() {
  if (!index_changed_ && !root_changed_) return;
  ++version_;
  index_changed_ = false;
  root_changed_ = false;
  header_pending_ = true;
}

bool IndexFile::complete() {
  flush_sequential();
  write_changed_pages(false);
  count_header_write();
  if (header_pending_) write_header();
  return !failed_;
}

bool IndexFile::complete_later() {
  flush_sequential();
  count_header_write();
  return !failed_;
}

void IndexFile::close() {
  if (!file_) return;
  // However the writing below ends (a failure ends the program), the file is
  // closed exactly once.
  const ScopeExit release([this] {
    file_.reset();
    last_found_ = nullptr;
    cache_.clear();
    by_offset_.clear();
  });
  if (!failed_) {
    // What complete_later() put off reaches the file now.
    write_changed_pages(false);
    if (header_pending_) write_header();
  }
  if (written_ && !failed_) {
    int os = file_->commit();
    if (os != 0) raise_fatal(driver_error(generic::kWrite, sub_code::kWrite, file_name_, os));
  }
}

}  // namespace wrdfrq::ntx
