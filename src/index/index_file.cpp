#include "index/index_file.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "index/index_errors.h"
#include "values/bytes.h"

namespace wrdfrq::ntx {

namespace {
}  // namespace

IndexFile::IndexFile(std::unique_ptr<HostFile> file, std::string file_name, std::string key_expression,
                     KeyDescription key)
    : file_(std::move(file)),
      file_name_(std::move(file_name)),
      key_expression_(std::move(key_expression)),
      key_(key),
      geometry_(PageGeometry::for_key_length(key.length)) {
  // Cut to what the header field holds, so that the expression kept here is the one the header can
  // carry.
  if (key_expression_.size() > header::kExpressionSize) key_expression_.resize(header::kExpressionSize);
}

IndexFile::~IndexFile() = default;

// A new generation of the file: every page held, read ahead or remembered
// belongs to the old one.
void IndexFile::forget_pages() {
  ++generation_;
  cache_.clear();
  sequential_.discard();
}

bool IndexFile::reset() {
  forget_pages();
  failed_ = false;
  version_ = 0;
  free_head_ = 0;
  root_ = 0;
  end_of_file_.reset();
  stopped_writing_ = false;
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
  check();
  return true;
}

void IndexFile::set_root(std::uint32_t offset) {
  if (offset != root_) root_changed_ = true;
  root_ = offset;
}

// The failure is noted before the error is raised, so a close() during its handling writes nothing
// further.
void IndexFile::read_failed(int os_code) {
  failed_ = true;
  raise_fatal(driver_error(generic::kRead, sub_code::kRead, file_name_, os_code));
}

IoResult IndexFile::read_block(std::uint64_t offset, std::uint8_t* destination, std::size_t length) {
  return file_->read_at(offset, destination, length);
}

PageRef IndexFile::page(std::uint32_t offset) { return PageRef(cached(offset), &geometry_); }

std::uint32_t IndexFile::take_end_of_file() {
  if (!end_of_file_) {
    const SizeResult size = file_->size();
    if (size.os_code != os_code::kNone) {
      // Where the file ends is not known: nothing may be written to it.
      stopped_writing_ = true;
      read_failed(size.os_code);
      return 0;
    }
    end_of_file_ = size.bytes;
  }
  const std::uint64_t offset = *end_of_file_;
  if (offset > largest_page_offset_) {
    // The offset would not fit its 4 bytes: a page there would be written
    // over the file's first pages. The file is written no further.
    failed_ = true;
    stopped_writing_ = true;
    raise_fatal(driver_error(generic::kWrite, sub_code::kWrite, file_name_, os_code::kFileTooLarge));
    return 0;
  }
  *end_of_file_ += kPageSize;
  return static_cast<std::uint32_t>(offset);
}

PageRef IndexFile::allocate() {
  index_changed_ = true;
  if (free_head_ != 0) {
    PageRef p = page(free_head_);
    // The link to the next free page must be read before the page is emptied for its new use.
    free_head_ = p.view().child(0);
    p.view().start_empty();
    p.mark_changed();
    return p;
  }
  // A page past the old end has no bytes to load.
  PageRef p(cached(take_end_of_file(), /*load=*/false), &geometry_);
  p.view().start_empty();
  p.mark_changed();
  return p;
}

// Pushes the page on the free list, linked through child 0. Giving up A and then B makes
// allocate() return B first, then A.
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
  if (stopped_writing_) return offset;
  sequential_.add(offset, bytes);
  index_changed_ = true;
  return offset;
}

bool IndexFile::write_block(std::uint64_t offset, const std::uint8_t* data, std::size_t length) {
  if (stopped_writing_) return false;
  ++write_calls_;
  cache_.written(offset, length);
  written_ = true;
  IoResult r = file_->write_at(offset, data, length);
  if (r.bytes != length) {
    failed_ = true;
    raise_fatal(driver_error(generic::kWrite, sub_code::kWrite, file_name_, r.os_code));
    return false;
  }
  return true;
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
  const SizeResult file_size = file_->size();
  const std::uint64_t size = file_size.bytes;
  if (file_size.os_code != os_code::kNone || expected != found || root_ == 0 || root_ % kPageSize != 0 || root_ >= size || size % kPageSize != 0)
    return false;
  failed_ = false;
  index_changed_ = root_changed_ = full_header_due_ = header_pending_ = false;
  check();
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
  // After reset() the whole page is due once; later writes cover only the first kShortWriteSize
  // bytes. A failed full write stays due.
  std::size_t length = full_header_due_ ? kPageSize : header::kShortWriteSize;
  if (write_block(0, bytes.data(), length)) full_header_due_ = false;
  header_pending_ = false;
}

// A completed change that allocated or gave up a page, emptied the file or
// moved the root is one header write: the version counter counts them.
void IndexFile::count_header_write() {
  // Three changes ended by complete_later() raise the version by three, yet one header write at
  // close() carries them all.
  if (!index_changed_ && !root_changed_) return;
  ++version_;
  index_changed_ = false;
  root_changed_ = false;
  header_pending_ = true;
}

bool IndexFile::complete() {
  sequential_.flush();
  cache_.write_changed(/*unpinned_only=*/false);
  count_header_write();
  if (header_pending_) write_header();
  // Written, or given up after a failure: nothing is left to write.
  assert(!sequential_.pending() && !cache_.has_changed_pages() && !header_pending_ && !index_changed_ &&
         !root_changed_);
  check();
  return !failed_;
}

bool IndexFile::complete_later() {
  sequential_.flush();
  count_header_write();
  check();
  return !failed_;
}

void IndexFile::close() {
  if (!file_) return;
  // However the writing below ends (a failure ends the program), the file is
  // closed exactly once.
  const ScopeExit release([this] {
    file_.reset();
    cache_.clear();
    sequential_.discard();  // a build that failed before completing, or a part block
    check();
  });
  if (!failed_) {
    // A build that stopped before it completed: the pages it laid reach the
    // file in whole blocks, as its writes would have taken them.
    sequential_.flush_whole_blocks();
    // What complete_later() put off reaches the file now.
    cache_.write_changed(/*unpinned_only=*/false);
    if (header_pending_) write_header();
  }
  if (written_ && !failed_) {
    int os = file_->commit();
    if (os != 0) raise_fatal(driver_error(generic::kWrite, sub_code::kWrite, file_name_, os));
  }
}

std::string IndexFile::broken_invariant() const {
  if (std::string broken = cache_.broken_invariant(); !broken.empty()) return broken;
  if (std::string broken = sequential_.broken_invariant(); !broken.empty()) return broken;
  if (full_header_due_ && !written_) return "a full header due on a file never emptied";
  // Sequential pages take their offsets from the same end counter; growing the file through
  // allocate() while some are pending would break this.
  if (sequential_.pending() && (!end_of_file_ || sequential_.end() != *end_of_file_))
    return "the pages held back do not end where the file ends";
  if (!file_ && (cache_.size() != 0 || sequential_.pending())) return "pages held by a closed file";
  return {};
}

// The invariants, checked where a change ends and at close.
void IndexFile::check() const { assert(broken_invariant().empty()); }

}  // namespace wrdfrq::ntx
