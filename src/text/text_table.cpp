/*
 * Reads and writes fixed-width text one line at a time through a single record buffer that both
 * directions share. On import, refill fetches chunks, read_line cuts the next line out of them
 * into the buffer, and go_top and skip move from line to line. On export, append_blank starts a
 * record, put_record_image or assign_field fills it, and it stays waiting until the next
 * append_blank or close passes it to the output buffer. The mode is fixed at construction. An
 * export has to end with close, because the destructor does not write what is still buffered.
 */
#include "text/text_table.h"

#include <algorithm>
#include <cstring>

#include "files/file_name.h"
#include "files/host_files.h"
#include "tables/field_values.h"
#include "tables/store_errors.h"
#include "values/bytes.h"

namespace wrdfrq {

TextTable::TextTable(std::unique_ptr<HostFile> file, std::string file_name, std::vector<Field> fields,
                     bool read_only)
    : file_(std::move(file)), file_name_(std::move(file_name)), fields_(std::move(fields)),
      read_only_(read_only) {
  // Offsets as in a table record: the flag byte first.
  std::uint32_t offset = 1;
  // Fields lie side by side: widths 10 and 5 get offsets 1 and 11, offset ends at 16 and the
  // record length is 15.
  for (Field& field : fields_) {
    field.offset = static_cast<int>(offset);
    offset += static_cast<std::uint32_t>(field.width);
    // One field of another type turns off whole-image transfer for this text in both directions.
    if (field.type != FieldType::Character && field.type != FieldType::Numeric) plain_fields_ = false;
  }
  record_length_ = offset - 1;
  // The line end is laid once, right behind the record, so that a record and its line end go out
  // as one piece. Code that fills the record must stop short of it.
  record_.assign(1 + record_length_, ' ');
  record_.append(kLineEnd);
}

TextTable::~TextTable() = default;

std::unique_ptr<TextTable> TextTable::open_for_import(std::string_view name, std::vector<Field> fields) {
  const std::string final_name = with_default_extension(name, kTextExtension);
  std::unique_ptr<HostFile> file = obtain_file(kTextDriver, final_name, FileAccess::TextRead);
  if (!file) return nullptr;
  return start_import(std::move(file), final_name, std::move(fields), true);
}

std::unique_ptr<TextTable> TextTable::open_for_import_quietly(std::string_view name, std::vector<Field> fields) {
  const std::string final_name = with_default_extension(name, kTextExtension);
  OpenResult opened = file_system().open_shared_read(final_name);
  if (!opened.file) return nullptr;
  return start_import(std::move(opened.file), final_name, std::move(fields), false);
}

std::unique_ptr<TextTable> TextTable::start_import(std::unique_ptr<HostFile> file, const std::string& final_name,
                                                   std::vector<Field> fields, bool report) {
  std::unique_ptr<TextTable> text(new TextTable(std::move(file), final_name, std::move(fields), true));
  const SizeResult size = text->file_->size();
  if (size.os_code != os_code::kNone) {
    if (report) raise_file_error(kTextDriver, generic::kRead, sub_code::kRead, final_name, size.os_code, Offer{});
    return nullptr;
  }
  // A byte 26 that ends the file is the end-of-file mark, not data.
  text->data_end_ = size.bytes;
  // Just one final mark is dropped: a file of 25 bytes ending in byte 26 gets data_end_ 24. An
  // empty file has no last byte to look at.
  if (text->data_end_ > 0) {
    char last = 0;
    if (text->file_->read_at(text->data_end_ - 1, &last, 1).bytes == 1 && last == kEndOfFileMark)
      --text->data_end_;
  }
  // Comes after data_end_ is settled, which it checks, and before go_top, which starts reading at
  // data_start_.
  text->skip_byte_order_mark();
  text->go_top();
  return text;
}

std::unique_ptr<TextTable> TextTable::create_for_export(std::string_view name, std::vector<Field> fields) {
  const std::string final_name = with_default_extension(name, kTextExtension);
  std::unique_ptr<HostFile> file = obtain_file(kTextDriver, final_name, FileAccess::Create);
  if (!file) return nullptr;
  return std::unique_ptr<TextTable>(new TextTable(std::move(file), final_name, std::move(fields), false));
}

// --- Import --------------------------------------------------------------------

void TextTable::skip_byte_order_mark() {
  constexpr std::size_t kMarkLength = kUtf8ByteOrderMark.size();
  if (data_end_ < kMarkLength) return;
  char head[kMarkLength] = {};
  if (file_->read_at(0, head, kMarkLength).bytes == kMarkLength &&
      std::string_view(head, kMarkLength) == kUtf8ByteOrderMark)
    data_start_ = kMarkLength;
}

bool TextTable::refill() {
  if (!file_ || next_read_ >= data_end_) return false;
  if (!chunk_) chunk_.reset(new char[kChunkBytes]);
  // The minimum is taken in 64 bits before narrowing. A text of 1,500,000 bytes is asked for as
  // 1,048,576 and then 451,424.
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, data_end_ - next_read_));
  IoResult got = file_->read_at(next_read_, chunk_.get(), wanted);
  chunk_pos_ = 0;
  chunk_end_ = got.bytes;
  // Advances by what arrived, not by what was wanted, so a short read is carried on by the next
  // call.
  next_read_ += got.bytes;
  if (got.bytes > 0) return true;
  // The text ended sooner than its size said, or could not be read.
  data_end_ = next_read_;
  // With data_end_ already lowered, a further call returns false at the top and does not raise the
  // same error again.
  if (got.os_code != 0)
    raise_file_error(kTextDriver, generic::kRead, sub_code::kRead, file_name_, got.os_code, Offer{});
  return false;
}

bool TextTable::read_line() {
  // Fails only when no byte is left, so a line end that closes the text does not produce an extra
  // record, while an empty line still gives a blank one.
  if (chunk_pos_ == chunk_end_ && !refill()) return false;
  // The line's bytes go straight into the record, as many as it holds; only
  // what the previous line left beyond this one is blanked again.
  char* const record = record_.data() + 1;
  std::size_t laid = 0;
  std::uint64_t line_length = 0;
  bool ends_with_cr = false;
  bool ended = false;
  for (;;) {
    if (chunk_pos_ == chunk_end_ && !refill()) break;  // last line without line end
    const char* start = chunk_.get() + chunk_pos_;
    const std::size_t available = chunk_end_ - chunk_pos_;
    const void* found = std::memchr(start, kLineFeed, available);
    const std::size_t taken = found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
    // Once the record is full this is 0, and the loop goes on consuming the long line without
    // storing it.
    const std::size_t fits = std::min<std::size_t>(taken, record_length_ - laid);
    std::memcpy(record + laid, start, fits);
    laid += fits;
    // When a chunk begins with the line feed, taken is 0 and the carriage return seen at the end
    // of the previous chunk must stay remembered.
    if (taken > 0) ends_with_cr = start[taken - 1] == kCarriageReturn;
    line_length += taken;
    chunk_pos_ += taken;
    if (found) {
      ++chunk_pos_;
      ended = true;
      break;
    }
  }
  // CR LF is one line end; a line feed alone ends the line too. A carriage
  // return of the line end may have been laid with the line: it is blanked.
  const std::uint64_t data_length = (ended && ends_with_cr) ? line_length - 1 : line_length;
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(data_length, record_length_));
  const std::size_t stale_end = std::max(laid, record_laid_);
  // With a record length of 10, "ABC" and CR LF lay 4 bytes and keep 3. If the line before filled
  // all 10, bytes 3 to 9 are blanked, the carriage return among them.
  if (stale_end > kept) std::memset(record + kept, ' ', stale_end - kept);
  record_laid_ = kept;
  return true;
}

void TextTable::blank_record() {
  std::memset(record_.data() + 1, ' ', record_length_);
  record_laid_ = 0;
}

void TextTable::go_top() {
  if (!read_only_) return;
  next_read_ = data_start_;
  // Equal positions mark the chunk as used up, so read_line fetches again from data_start_.
  chunk_pos_ = chunk_end_ = 0;
  record_number_ = 1;
  positioned_ = read_line();
  if (!positioned_) blank_record();
}

void TextTable::skip() {
  if (!read_only_ || !positioned_) return;
  // Counts the step past the last line too: after 3 lines the number is 4, and further calls
  // change nothing.
  ++record_number_;
  positioned_ = read_line();
  if (!positioned_) blank_record();
}

// The view leaves out the line end and points into the record buffer, so the next skip changes
// what it shows.
std::string_view TextTable::record_image() {
  return std::string_view(record_).substr(0, 1 + std::size_t{record_length_});
}

Value TextTable::field_value(int index) {
  const Field& field = fields_[static_cast<std::size_t>(index)];
  return decode_field(field, std::string_view(record_).substr(static_cast<std::size_t>(field.offset),
                                                              static_cast<std::size_t>(field.width)));
}

// --- Export --------------------------------------------------------------------

bool TextTable::refuse_write() {
  if (!read_only_) return false;
  raise_file_error(kTextDriver, generic::kWriteNotAllowed, sub_code::kWriteNotAllowed, file_name_, 0,
                   Offer{});
  return true;
}

void TextTable::append_blank() {
  if (refuse_write()) return;
  // The previous record has to leave first, because the same buffer is blanked next.
  write_waiting_record();
  std::memset(record_.data(), ' ', 1 + std::size_t{record_length_});
  ++record_count_;
  ++record_number_;
  waiting_ = true;
  positioned_ = true;
}

void TextTable::put_record_image(std::string_view image) {
  if (refuse_write() || !waiting_) return;
  // The table record's bytes after its deletion flag.
  const std::size_t length = std::min<std::size_t>(image.size() > 0 ? image.size() - 1 : 0, record_length_);
  // The length is cut to the record so that the line end behind it survives. A shorter image
  // leaves the remaining bytes as they were.
  std::memcpy(record_.data() + 1, image.data() + 1, length);
}

// Returns false only for a read-only text. After a value that is too wide or of the wrong type,
// the result is still true once the raise returns.
bool TextTable::assign_field(int index, const Value& value) {
  if (refuse_write()) return false;
  if (!waiting_) return true;
  const Field& field = fields_[static_cast<std::size_t>(index)];
  switch (encode_field(field, value, record_.data() + field.offset)) {
    case StoreOutcome::Stored:
      break;
    case StoreOutcome::TooWide:
      raise_operation_error(kTextDriver, generic::kDataWidth, sub_code::kDataWidth, field.name,
                            Offer{false, true});
      break;
    case StoreOutcome::WrongType:
      raise_operation_error(kTextDriver, generic::kDataType, sub_code::kDataType, field.name,
                            Offer{false, true});
      break;
  }
  return true;
}

void TextTable::delete_record() {
  if (read_only_ || !waiting_) return;
  // A deleted record is never exported.
  waiting_ = false;
  // Clearing waiting_ is enough to withdraw the record, since none of its bytes have reached out_
  // yet; the count taken in append_blank is given back.
  --record_count_;
}

void TextTable::write_waiting_record() {
  if (!waiting_) return;
  // Cleared before writing, so an error raised below leaves no record for close to send again.
  waiting_ = false;
  write_out(record_.data() + 1, std::size_t{record_length_} + kLineEnd.size());
  file_size_ += std::size_t{record_length_} + kLineEnd.size();
  written_since_flush_ = true;
}

void TextTable::write_out(const char* data, std::size_t length) {
  if (failed_ || !file_) return;
  // Flushing before the append keeps each line whole within one write. With lines of 100 bytes,
  // 10,485 fit and the next one flushes first.
  if (out_.size() + length > kChunkBytes) flush_out();
  if (out_.capacity() < kChunkBytes) out_.reserve(kChunkBytes);
  out_.append(data, length);
}

void TextTable::flush_out() {
  if (out_.empty() || failed_ || !file_) return;
  IoResult done = file_->write_at(out_offset_, out_.data(), out_.size());
  // A short write counts as a failure even if the host gives no error code.
  if (done.bytes < out_.size()) {
    // Marked first: nothing more is written or reported for this file.
    failed_ = true;
    out_.clear();
    raise_file_error(kTextDriver, generic::kWrite, sub_code::kWrite, file_name_, done.os_code, Offer{});
    return;
  }
  out_offset_ += out_.size();
  out_.clear();
}

void TextTable::close() {
  if (!file_) return;
  // Releasing on every way out, also after an error, makes a second close return at once.
  const ScopeExit release([this] {
    file_.reset();
    chunk_.reset();
    out_ = std::string();
    positioned_ = false;
  });
  if (read_only_ || failed_) return;
  // Must precede the test below, because it may set written_since_flush_. An export without
  // records gets neither mark nor commit.
  write_waiting_record();
  if (written_since_flush_) {
    // The mark follows the last line and is not counted in the file size.
    const char mark = kEndOfFileMark;
    write_out(&mark, 1);
    flush_out();
    written_since_flush_ = false;
    // The flush may just have failed and reported it; committing then would be pointless.
    if (!failed_) {
      if (int os = file_->commit(); os != 0) {
        failed_ = true;
        raise_file_error(kTextDriver, generic::kWrite, sub_code::kWrite, file_name_, os, Offer{});
      }
    }
  }
}

}  // namespace wrdfrq
