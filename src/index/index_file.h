// One open index file: its description, the header state with the version
// counter, the page cache (read ahead in 64 KB blocks while a walk moves
// forward), page allocation with the free-page list, and the
// sequential page writer of the bulk build.
//
// A change of the index is completed by complete(): every changed page is
// written (consecutive pages in one write), then the header when a page was
// allocated or given up, the file was emptied, or the root moved since the
// last header write. Each header write first increments the version counter;
// the first one after the file was emptied writes all 1024 bytes. The
// upkeep of single keys completes with complete_later(), whose writes wait
// for the page buffers to be needed or for the close.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/host_files.h"
#include "index/index_file_format.h"
#include "index/index_key.h"
#include "index/key_page.h"

namespace wrdfrq::ntx {

struct CachedPage {
  std::uint32_t offset = 0;
  PageBytes bytes{};
  bool changed = false;
  int pins = 0;  // a pinned page is never reused for another offset
  std::uint64_t last_use = 0;
};

class IndexFile;

// A page in use: pinned in the cache for as long as the reference lives.
class PageRef {
 public:
  PageRef() = default;
  PageRef(CachedPage* page, const PageGeometry* geometry) : p_(page), g_(geometry) { ++p_->pins; }
  PageRef(const PageRef& o) : p_(o.p_), g_(o.g_) { if (p_) ++p_->pins; }
  PageRef& operator=(PageRef o) { std::swap(p_, o.p_); std::swap(g_, o.g_); return *this; }
  ~PageRef() { if (p_) --p_->pins; }

  std::uint32_t offset() const { return p_->offset; }
  KeyPage view() const { return KeyPage(p_->bytes.data(), *g_); }
  const std::uint8_t* bytes() const { return p_->bytes.data(); }
  void mark_changed() { p_->changed = true; }

 private:
  CachedPage* p_ = nullptr;
  const PageGeometry* g_ = nullptr;
};

class IndexFile {
 public:
  // Takes an open (just created) file; nothing is written yet.
  IndexFile(std::unique_ptr<HostFile> file, std::string file_name, std::string key_expression,
            KeyDescription key);
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  const std::string& file_name() const { return file_name_; }
  const std::string& key_expression() const { return key_expression_; }
  const KeyDescription& key() const { return key_; }
  const PageGeometry& geometry() const { return geometry_; }

  // Cuts the file back to its header and restarts the version counter:
  // the state of a freshly created file (creation and rebuild).
  bool reset();
  // Takes the file as a build left it (its header is the one this file
  // would write for the state it holds), and writes every byte of it again
  // as it is, as a new build would. False, with the file unchanged, when the
  // header does not read as expected.
  bool adopt_as_built();

  // Counts the times the file was emptied or taken as built: page offsets
  // and paths known from an earlier generation mean nothing now.
  std::uint64_t generation() const { return generation_; }

  std::uint32_t root() const { return root_; }
  void set_root(std::uint32_t offset);
  std::uint16_t version() const { return version_; }
  std::uint32_t free_head() const { return free_head_; }

  // The page at `offset`, loaded when not in memory.
  PageRef page(std::uint32_t offset);
  // The same page for reading at once, unpinned: valid until the next call
  // on this file. The page asked for last (a walk's current leaf) is given
  // without a lookup, with the same bookkeeping as page().
  KeyPage peek(std::uint32_t offset) {
    if (last_found_ != nullptr && last_found_->offset == offset && sequential_.empty()) {
      last_found_->last_use = ++use_clock_;
      return KeyPage(last_found_->bytes.data(), geometry_);
    }
    return KeyPage(find_or_load(offset, true)->bytes.data(), geometry_);
  }
  // A new empty page, from the free-page list or at the end of the file;
  // it is in memory, changed, and not yet written.
  PageRef allocate();
  // Gives up a page: it joins the free-page list.
  void give_up(PageRef& page);

  // Bulk build: stores a completed page at the next offset at the end of
  // the file, written in blocks of up to 64 pages. Returns the offset.
  std::uint32_t store_sequential(const std::uint8_t* bytes);

  // Completes a change: changed pages, then the header when it is due.
  // False after any read or write failure since the file was emptied.
  bool complete();
  // Completes a change but puts off its writing: the changed pages stay in
  // the cache until their buffers are needed or the file closes, and the
  // header (with the version counter it would have had) is written at
  // close. The file is held exclusively, so only the file at close is seen.
  bool complete_later();
  bool failed() const { return failed_; }

  // Commits the file when anything was written, and closes it.
  void close();

  // Counters for tests and benchmarks.
  std::uint64_t page_reads() const { return page_reads_; }  // pages loaded into the cache
  std::uint64_t read_calls() const { return read_calls_; }  // reads from the file
  std::uint64_t write_calls() const { return write_calls_; }

 private:
  CachedPage* find_or_load(std::uint32_t offset, bool load);
  void load_page(std::uint32_t offset, std::uint8_t* destination);
  void drop_read_ahead();
  void forget_pages();
  std::uint32_t take_end_of_file();
  bool write_block(std::uint64_t offset, const std::uint8_t* data, std::size_t length);
  void flush_sequential();
  void write_changed_pages(bool unpinned_only);
  void write_header();
  IndexHeader header_for_state() const;
  void count_header_write();
  void read_failed(int os_code);

  std::unique_ptr<HostFile> file_;
  std::string file_name_;
  std::string key_expression_;
  KeyDescription key_;
  PageGeometry geometry_;

  std::uint64_t generation_ = 0;
  std::uint32_t root_ = 0;
  std::uint16_t version_ = 0;
  std::uint32_t free_head_ = 0;
  std::optional<std::uint64_t> end_of_file_;  // taken from the file size at the first allocation
  bool index_changed_ = false;  // page allocated or given up, or file emptied
  bool root_changed_ = false;
  bool full_header_due_ = false;
  bool header_pending_ = false;  // a counted header write not yet made
  bool written_ = false;
  bool failed_ = false;

  std::vector<std::unique_ptr<CachedPage>> cache_;
  std::unordered_map<std::uint32_t, CachedPage*> by_offset_;
  CachedPage* last_found_ = nullptr;  // the page asked for last, while it holds that offset
  std::uint64_t use_clock_ = 0;

  std::vector<std::uint8_t> sequential_;  // pending pages of the bulk build
  std::uint64_t sequential_start_ = 0;

  // Read-ahead of a forward walk: read_ahead_bytes_ (whole pages, 0 when
  // none is held) of the file from read_ahead_start_, in a buffer kept.
  std::vector<std::uint8_t> read_ahead_;
  std::size_t read_ahead_bytes_ = 0;
  std::uint64_t read_ahead_start_ = 0;
  std::optional<std::uint32_t> last_load_;  // the page loaded last

  std::uint64_t page_reads_ = 0;
  std::uint64_t read_calls_ = 0;
  std::uint64_t write_calls_ = 0;
};

}  // namespace wrdfrq::ntx
