#include "fuzz_entries.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "files/memory_file_system.h"
#include "tables/commands.h"
#include "tables/work_area.h"
#include "text/text_transfer.h"
#include "values/error.h"

namespace wrdfrq::fuzz {

namespace {

// Answers "Default" wherever it is offered; an error that offers neither
// retry nor default ends the run, as "Quit" would.
class DefaultingHandler final : public ErrorHandler {
 public:
  Answer handle(ErrorRecord& record) override {
    ++raised;
    if (record.can_default) return Answer::Default;
    throw ProgramEnd{1, true};
  }
  int raised = 0;
};

// Installs the in-memory file system and the handler for one input, and
// closes every work area however the input ends.
class Session {
 public:
  Session() : previous_files_(set_file_system(&files)), previous_handler_(set_error_handler(&handler)) {
    select_area(std::uint16_t{1});
  }
  ~Session() {
    try {
      close_all_areas();
    } catch (const ProgramEnd&) {
    }
    set_error_handler(previous_handler_);
    set_file_system(previous_files_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  MemoryFileSystem files;
  DefaultingHandler handler;

 private:
  FileSystem* previous_files_;
  ErrorHandler* previous_handler_;
};

std::uint32_t get16(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Walks the open table of the current area and compares it with the file.
std::string compare_with_file(std::string_view file) {
  WorkArea* area = work_areas().current();
  if (area == nullptr) return "";  // the open failed, which is allowed
  std::ostringstream problems;
  const std::uint32_t header = area->header_length();
  const std::uint32_t length = area->record_length();
  if (file.size() < 32 || header != get16(file, 8)) {
    problems << "header length " << header << " is not the one stored in the file; ";
  }
  std::uint32_t computed_length = 1;
  for (const Field& f : area->fields()) computed_length += static_cast<std::uint32_t>(f.width);
  if (length != computed_length) problems << "record length " << length << " is not 1 + the widths; ";
  const std::uint64_t expected_count = file.size() > header ? (file.size() - header) / length : 0;
  if (area->record_count() != expected_count) {
    problems << "record count " << area->record_count() << ", whole records after the header "
             << expected_count << "; ";
    return problems.str();
  }
  // Reads the first and the last records in full, and a sample between:
  // enough to cross every buffer boundary without reading a huge table.
  const std::uint32_t count = area->record_count();
  for (std::uint32_t k = 1; k <= count; k = (k < 64 || k + 64 > count) ? k + 1 : count - 63) {
    area->go_to(k);
    const std::uint64_t at = header + std::uint64_t{k - 1} * length;
    const std::string_view image = area->record_image();
    if (image != file.substr(at, length)) {
      problems << "record " << k << " differs from the file; ";
      break;
    }
    for (std::size_t i = 0; i < area->fields().size(); ++i) {
      const Field& f = area->fields()[i];
      if (area->field_bytes(static_cast<int>(i)) != file.substr(at + f.offset, f.width)) {
        problems << "field " << f.name << " of record " << k << " differs from the file; ";
        break;
      }
      (void)area->read_field(static_cast<int>(i));
    }
    (void)area->deleted();
  }
  // And once in the cursor's own order, to the phantom record.
  go_top();
  std::uint32_t visited = 0;
  while (!at_end() && visited <= count) {
    ++visited;
    skip();
  }
  if (visited != count) problems << "skipping visited " << visited << " of " << count << " records; ";
  return problems.str();
}

// An empty table of the fields LINE C 20 and NR C 6, built byte by byte.
constexpr std::size_t kLineWidth = 20;
constexpr std::size_t kNrWidth = 6;
constexpr std::size_t kImportRecordLength = kLineWidth + kNrWidth;

std::string empty_import_table() {
  std::string file(32, '\0');
  file[0] = 3;
  file[1] = 124;
  file[2] = 1;
  file[3] = 1;
  const std::size_t header = 34 + 32 * 2;
  file[8] = static_cast<char>(header);
  file[10] = static_cast<char>(1 + kImportRecordLength);
  auto descriptor = [&file](std::string_view name, std::size_t width) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = 'C';
    d[16] = static_cast<char>(width);
    file += d;
  };
  descriptor("LINE", kLineWidth);
  descriptor("NR", kNrWidth);
  file += std::string("\r\0\x1a", 3);
  return file;
}

// The records a text file should import as: its lines, each cut or filled
// to the record length. A line ends at CR LF; this store also ends a line at
// a line feed alone (the host's own line end), while a carriage return alone
// is data. A UTF-8 byte-order mark that opens what is left once a final
// byte 26 is dropped is no part of the first line.
std::vector<std::string> expected_records(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string record(line.substr(0, kImportRecordLength));
    record.resize(kImportRecordLength, ' ');
    records.push_back(" " + record);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return records;
}

}  // namespace

std::string check_table_open(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  Session session;
  session.files.put("FUZZ.dbf", file);
  std::string problems;
  try {
    use_table("FUZZ");
    problems = compare_with_file(file);
    close_area();
  } catch (const ProgramEnd&) {
    // An error that offered only "Quit": the run ends there, which is allowed.
  }
  try {
    close_all_areas();
  } catch (const ProgramEnd&) {
    problems += "closing a table that was only read raised an error; ";
  }
  const std::string* after = session.files.contents("FUZZ.dbf");
  if (after == nullptr || *after != file) problems += "the file changed although nothing was written; ";
  return problems;
}

std::string check_text_import(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Session session;
  session.files.put("LINES.dbf", empty_import_table());
  session.files.put("FUZZ.txt", text);
  std::ostringstream problems;
  try {
    if (!use_table("LINES")) return "the import table did not open";
    import_text("FUZZ.txt");
    const std::vector<std::string> expected = expected_records(text);
    WorkArea* area = work_areas().current();
    if (area->record_count() != expected.size()) {
      problems << "imported " << area->record_count() << " records, the text has " << expected.size()
               << " lines; ";
    } else {
      for (std::uint32_t k = 1; k <= expected.size(); ++k) {
        area->go_to(k);
        if (area->record_image() != expected[k - 1]) {
          problems << "record " << k << " is not line " << k << " of the text; ";
          break;
        }
      }
    }
    close_area();
  } catch (const ProgramEnd&) {
    problems << "the import raised an error that ended the run; ";
  }
  if (session.handler.raised != 0) problems << "the import raised " << session.handler.raised << " errors; ";
  const std::string* after = session.files.contents("FUZZ.txt");
  if (after == nullptr || *after != text) problems << "the imported text was changed; ";
  return problems.str();
}

}  // namespace wrdfrq::fuzz
