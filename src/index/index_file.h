// One open index file: its description, the header state with the version
// counter, page allocation with the free-page list, and the generation of
// its contents. Its pages are held in a PageCache; the bulk build's pages
// go through a SequentialPageWriter.
//
// A change of the index is completed by complete(): every changed page is
// written (consecutive pages in one write), then the header when a page was
// allocated or given up, the file was emptied, or the root moved since the
// last header write. Each header write first increments the version counter;
// the first one after the file was emptied writes all 1024 bytes. The
// upkeep of single keys completes with complete_later(), whose writes wait
// for the page buffers to be needed or for the close.
//
// Invariants, besides the cache's and the writer's: a full header is due
// only on a file emptied (which counts as written); the pages the bulk
// build holds back end where the file ends; a closed file holds no page.
// After complete() nothing is left to write.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/host_files.h"
#include "index/index_file_format.h"
#include "index/index_key.h"
#include "index/key_page.h"
#include "index/page_cache.h"
#include "index/page_store.h"
#include "index/sequential_page_writer.h"

namespace wrdfrq::ntx {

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

class IndexFile : private PageStore {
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
  // would write for the state it holds), as it is: nothing is written, so
  // the close has nothing to commit (the build's own close committed these
  // very bytes). False, with the file unchanged, when the header does not
  // read as expected.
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
  KeyPage peek(std::uint32_t offset) { return KeyPage(cached(offset)->bytes.data(), geometry_); }
  // peek(offset) where it is at hand: the page asked for last, with no page
  // of a bulk build waiting to be written, so that the peek neither reads
  // nor writes (and cannot fail); nothing otherwise.
  std::optional<KeyPage> peek_at_hand(std::uint32_t offset) {
    if (sequential_.pending() || !cache_.found_last(offset)) return std::nullopt;
    return KeyPage(cache_.find(offset)->bytes.data(), geometry_);
  }
  // The bytes of the page at `offset` where page(offset) would neither read
  // nor write (see PageCache::bytes_without_store; `held`: it is in memory),
  // for a look that changes nothing; null otherwise.
  const std::uint8_t* bytes_at_hand(std::uint32_t offset, bool& held) const {
    held = false;
    return sequential_.pending() ? nullptr : cache_.bytes_without_store(offset, held);
  }
  // A new empty page, from the free-page list or at the end of the file;
  // it is in memory, changed, and not yet written.
  PageRef allocate();
  // Gives up a page: it joins the free-page list.
  void give_up(PageRef& page);

  // Bulk build: stores a completed page at the next offset at the end of
  // the file, written in blocks of up to kPagesPerWrite pages. Returns the offset.
  std::uint32_t store_sequential(const std::uint8_t* bytes);

  // The largest offset a page may be given: what the format's 4-byte page
  // references address. A page beyond it is never written; its allocation
  // raises the write error "file too large". Tests set a smaller one.
  static constexpr std::uint64_t kLargestPageOffset = UINT32_MAX;
  void set_largest_page_offset(std::uint64_t offset) { largest_page_offset_ = offset; }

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

  // Empty when the invariants hold, else the first one broken.
  std::string broken_invariant() const;

  // Counters for tests and benchmarks.
  std::uint64_t page_reads() const { return cache_.page_reads(); }  // pages loaded into the cache
  std::uint64_t read_calls() const { return cache_.read_calls(); }  // reads from the file
  std::uint64_t write_calls() const { return write_calls_; }

 private:
  // Every page asked for: the pages the bulk build holds back go to the
  // file first, so that no page is read before it is there.
  CachedPage* cached(std::uint32_t offset, bool load = true) {
    if (sequential_.pending()) sequential_.flush();
    return cache_.find(offset, load);
  }
  void forget_pages();
  std::uint32_t take_end_of_file();
  IoResult read_block(std::uint64_t offset, std::uint8_t* destination, std::size_t length) override;
  bool write_block(std::uint64_t offset, const std::uint8_t* data, std::size_t length) override;
  void read_failed(int os_code) override;
  void write_header();
  IndexHeader header_for_state() const;
  void count_header_write();
  void check() const;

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
  std::uint64_t largest_page_offset_ = kLargestPageOffset;
  // Past the largest offset, or the end of the file unknown: nothing more
  // is written to the file.
  bool stopped_writing_ = false;

  PageCache cache_{*this};
  SequentialPageWriter sequential_{*this};  // the pages of the bulk build

  std::uint64_t write_calls_ = 0;
};

}  // namespace wrdfrq::ntx
