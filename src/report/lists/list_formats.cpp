/*
 * Turns the bytes of a word list in one of several formats into a ListReading, which holds either
 * the list or the line at fault. read_any_list hands parse_any_list to the file reader;
 * parse_any_list tests for the fixed-width form first, then lets detect_layout settle from the
 * first line alone where word and count stand. parse_in_layout applies that Layout line by line,
 * and once a layout is chosen no other format is tried. The split lines are views into the file's
 * bytes, while the words are copied into new storage that the entries address by offset and
 * length.
 */
#include "report/lists/list_formats.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "report/lists/word_display.h"
#include "unicode/character_rules.h"

namespace wrdfrq::report {

namespace {

// Taken from the type of the length field, so that the narrowing cast in parse_in_layout cannot
// lose bits.
constexpr std::size_t kLongestWord = std::numeric_limits<decltype(ListEntry::word_length)>::max();

// The file's lines without their ends; the byte-order mark, the final byte
// 26 and an empty last line dropped.
std::vector<std::string_view> split_lines(const ListBytes& bytes) {
  // The returned lines point into `bytes`, which must outlive them.
  std::string_view text(bytes.data(), bytes.size());
  if (!text.empty() && text.back() == kEndOfFileMark) text.remove_suffix(1);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  // "a\n\nb\n" gives "a", "" and "b": a blank line in the middle stays, which keeps the line
  // numbers in messages true.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

enum class Separator { tab, comma };

// The fields of a line; a CSV field may be quoted ("" a quote inside).
// False when a quote is left open or stands inside an unquoted field.
bool split_fields(std::string_view line, Separator separator, std::vector<std::string>& fields) {
  fields.clear();
  const char mark = separator == Separator::tab ? '\t' : ',';
  // Quotes mean nothing between tabs; they stay in the field as ordinary characters.
  if (separator == Separator::tab) {
    for (;;) {
      const std::size_t end = line.find(mark);
      fields.emplace_back(line.substr(0, end));
      if (end == std::string_view::npos) return true;
      line.remove_prefix(end + 1);
    }
  }
  // `"a""b",3` gives the fields a"b and 3. Each round leaves `at` on a separator or at the line's
  // end, and the end is what stops the loop.
  std::size_t at = 0;
  for (;;) {
    std::string field;
    if (at < line.size() && line[at] == '"') {
      for (++at;; ++at) {
        if (at == line.size()) return false;
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            ++at;
          } else {
            ++at;
            break;
          }
        } else {
          field += line[at];
        }
      }
      // After the closing quote only a separator or the line's end may follow, so `"a"b` is
      // refused.
      if (at < line.size() && line[at] != mark) return false;
    } else {
      const std::size_t end = line.find(mark, at);
      field = line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
      if (field.find('"') != std::string::npos) return false;
      at = end == std::string_view::npos ? line.size() : end;
    }
    fields.push_back(std::move(field));
    if (at == line.size()) return true;
    // In "a," this moves `at` to the line's end, and the next round adds an empty second field
    // before returning.
    ++at;  // the separator
  }
}

std::string lower_trimmed(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string lower(name);
  // Through unsigned char, since std::tolower is undefined for the negative values a plain char
  // may hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A count field: plain digits, 1 to 4,294,967,295.
std::optional<std::uint32_t> read_count_field(std::string_view field, std::string& problem) {
  // Signs, blanks and grouping commas are refused here too; leading zeros pass, so "007" reads as
  // 7.
  if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) {
    problem = "the count \"" + std::string(field) + "\" is not a whole number";
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : field) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so the value multiplied by 10 is never above 4,294,967,295 and 64
    // bits cannot overflow however long the field is.
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      problem = "the count is beyond 4,294,967,295";
      return std::nullopt;
    }
  }
  if (value == 0) {
    problem = "the count is 0";
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Capitals only, as word_display.cpp writes its escapes; "\x5c" is therefore no escape here.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The word as the report's table shows it, read back: every backslash
// begins \xNN and every "U+" begins a code point, written with four hex
// digits, or five or six for a character beyond U+FFFF (one shown as code,
// which tells "U+1D173" from "U+1D17" followed by "3").
bool unescape_shown_word(std::string_view shown, std::string& word) {
  word.clear();
  for (std::size_t at = 0; at < shown.size();) {
    if (shown[at] == '\\') {
      // An escape takes four characters, and fewer left in the word is an error. "\x5C" gives 5 *
      // 16 + 12 = 92, the backslash itself.
      if (at + 4 > shown.size() || shown[at + 1] != 'x') return false;
      const int high = hex_value(shown[at + 2]), low = hex_value(shown[at + 3]);
      if (high < 0 || low < 0) return false;
      word += static_cast<char>(high << 4 | low);
      at += 4;
    } else if (shown[at] == 'U' && at + 1 < shown.size() && shown[at + 1] == '+') {
      std::size_t digits = 0;
      // values[n] is the number the first n digits make, so each possible length can be tried
      // without reading the digits again.
      char32_t values[7] = {0};
      while (digits < 6 && at + 2 + digits < shown.size() && hex_value(shown[at + 2 + digits]) >= 0) {
        values[digits + 1] = values[digits] << 4 | static_cast<char32_t>(hex_value(shown[at + 2 + digits]));
        ++digits;
      }
      if (digits < 4) return false;
      std::size_t used = 4;
      // The longest reading is tried first, and four digits are the fallback. In "U+00ADAB" six
      // digits make 0xADAB and five make 0xADA, both below 0x10000, so the escape is U+00AD and
      // "AB" is read as text.
      for (std::size_t longer = digits; longer > 4; --longer)
        if (values[longer] >= 0x10000 && values[longer] <= 0x10FFFF && is_shown_as_code(values[longer])) {
          used = longer;
          break;
        }
      append_utf8(word, values[used]);
      // Two for "U+" and the digits used; digits read ahead but not used are taken up again as
      // plain characters.
      at += 2 + used;
    } else {
      word += shown[at++];
    }
  }
  return true;
}

// Where each kind of list keeps its word and count.
struct Layout {
  // The defaults describe the list without header: word, tab, count. The detecting functions
  // change only what differs.
  Separator separator = Separator::tab;
  // Columns are counted from 0.
  std::size_t word_column = 0, count_column = 1;
  std::size_t columns = 2;     // at least this many fields a line
  bool exact_columns = true;   // exactly that many
  bool header = false;
  bool escaped = false;        // the report's own table
  std::string format;
};

// Both tests expect a name already through lower_trimmed.
bool is_word_column(const std::string& name) { return name == "word" || name == "type" || name == "item"; }
bool is_count_column(const std::string& name) {
  return name == "count" || name == "frequency" || name == "freq" || name == "f";
}

// The layout of a header line that names a word and a count column.
std::optional<Layout> header_layout(std::string_view first) {
  // Tab is tried before comma, so a tab-separated header with commas inside its names is still
  // split at the tabs if that yields both columns.
  for (Separator separator : {Separator::tab, Separator::comma}) {
    if (first.find(separator == Separator::tab ? '\t' : ',') == std::string_view::npos) continue;
    std::vector<std::string> fields;
    if (!split_fields(first, separator, fields)) continue;
    std::optional<std::size_t> word, count;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string name = lower_trimmed(fields[i]);
      // The first fitting column wins: in "word,type,count" the word column is 0 and "type" is
      // ignored.
      if (!word && is_word_column(name)) word = i;
      if (!count && is_count_column(name)) count = i;
    }
    if (!word || !count) continue;
    Layout layout;
    layout.separator = separator;
    layout.word_column = *word;
    layout.count_column = *count;
    // Only the fields up to the later of the two columns are required. For "id,word,pos,freq" the
    // columns are 1 and 3, so a line needs at least 4 fields and may have more.
    layout.columns = std::max(*word, *count) + 1;
    layout.exact_columns = false;
    layout.header = true;
    layout.format = std::string(separator == Separator::tab ? "TSV" : "CSV") + " with a header (word column \"" +
                    fields[*word] + "\", count column \"" + fields[*count] + "\")";
    return layout;
  }
  return std::nullopt;
}

std::optional<Layout> detect_layout(std::string_view first) {
  std::string_view report_header(kWordTableHeader);
  report_header.remove_suffix(1);  // its line end
  // With or without the dispersion columns the report puts after the list's.
  if (first.starts_with(report_header) &&
      (first.size() == report_header.size() || first[report_header.size()] == '\t')) {
    Layout layout;
    layout.word_column = 1;
    layout.count_column = 2;
    // One more than the tabs in the header. exact_columns stays true, so a line with more or fewer
    // fields than the header is an error.
    layout.columns = 1 + static_cast<std::size_t>(std::count(first.begin(), first.end(), '\t'));
    layout.header = true;
    layout.escaped = true;
    layout.format = std::string("the report's table ") + kWordTableName;
    return layout;
  }
  // Must come after the test for the report's table: that header also names "word" and "count" and
  // would be taken here as a plain TSV, its escapes left unread.
  if (std::optional<Layout> layout = header_layout(first)) return layout;
  const std::size_t tab = first.find('\t');
  // Exactly one tab, with something before it and only digits after it. The line is data, so
  // `header` stays false and it is parsed again with the rest, where the count's range is checked.
  if (tab != std::string_view::npos && tab > 0 && first.find('\t', tab + 1) == std::string_view::npos &&
      tab + 1 < first.size() && first.substr(tab + 1).find_first_not_of("0123456789") == std::string_view::npos) {
    Layout layout;
    layout.format = "lines of a word, a tab and a count";
    return layout;
  }
  return std::nullopt;
}

ListReading bad_line(std::size_t line, std::string detail) {
  ListReading reading;
  reading.error = {ListProblem::bad_line, line, std::move(detail)};
  return reading;
}

// Stops at the first bad line and returns no partial list. Repeated words are not merged; each
// line becomes an entry of its own.
ListReading parse_in_layout(const std::vector<std::string_view>& lines, const Layout& layout) {
  ListBytes words;
  std::vector<ListEntry> entries;
  entries.reserve(lines.size());
  std::vector<std::string> fields;
  std::string word, problem;
  const char* what = layout.separator == Separator::tab ? "tab-separated fields" : "comma-separated fields";
  for (std::size_t i = layout.header ? 1 : 0; i < lines.size(); ++i) {
    // Counted from 1 with the header included, as an editor shows it.
    const std::size_t line = i + 1;
    if (!split_fields(lines[i], layout.separator, fields))
      return bad_line(line, "a quote is left open or stands inside a field");
    if (fields.size() < layout.columns || (layout.exact_columns && fields.size() != layout.columns))
      return bad_line(line, std::to_string(fields.size()) + " " + what + " where " +
                               (layout.exact_columns ? "" : "at least ") + std::to_string(layout.columns) +
                               " are wanted (" + layout.format + ")");
    if (layout.escaped) {
      if (!unescape_shown_word(fields[layout.word_column], word))
        return bad_line(line, "the word holds an escape that is not \\xNN or U+XXXX");
    } else {
      word = fields[layout.word_column];
    }
    // Tested after unescaping, since it is the real bytes that count; the length limit below
    // likewise applies to the word and not to its longer shown form.
    if (word.empty()) return bad_line(line, "the word is missing");
    if (word.size() > kLongestWord) return bad_line(line, "the word is longer than 255 bytes");
    const std::optional<std::uint32_t> count = read_count_field(fields[layout.count_column], problem);
    if (!count) return bad_line(line, problem);
    // Offsets are 32 bits wide, so the total is checked before the word is added.
    if (words.size() + word.size() > std::numeric_limits<std::uint32_t>::max())
      return bad_line(line, "the words come to more than 4 GiB");
    // The offset is the size before the word's bytes are appended: after "the", the word "of" gets
    // offset 3 and length 2. The two statements must keep this order.
    entries.push_back({static_cast<std::uint32_t>(words.size()), *count, static_cast<std::uint8_t>(word.size())});
    words.insert(words.end(), word.begin(), word.end());
  }
  ListReading reading;
  reading.list = FrequencyList::assemble(std::move(words), std::move(entries), lines.size());
  reading.format = layout.format;
  return reading;
}

// The fixed-width list's first line: 59 characters, CR LF.
bool starts_as_fixed_width(const ListBytes& bytes) {
  // The size test comes first because the others index into the bytes.
  return bytes.size() >= kLineBytes && bytes[kLineColumns] == '\r' && bytes[kLineColumns + 1] == '\n' &&
         std::string_view(bytes.data() + kCountColumns, kGapColumns) == "   ";
}

}  // namespace

ListReading parse_any_list(ListBytes bytes) {
  // Worked out before `bytes` is moved away below, and needed again afterwards for the message.
  const bool fixed_width = starts_as_fixed_width(bytes);
  if (!fixed_width) {
    const std::vector<std::string_view> lines = split_lines(bytes);
    // An empty file has no first line to judge and goes on to the fixed-width parser.
    if (!lines.empty())
      if (std::optional<Layout> layout = detect_layout(lines.front())) return parse_in_layout(lines, *layout);
  }
  // The fixed-width list, with its messages for a line that is not one.
  ListReading reading = parse_frequency_list(std::move(bytes));
  // Added only when the first line failed and did not look fixed-width; for an error further down,
  // the other formats would be beside the point.
  if (!fixed_width && !reading.ok() && reading.error.line == 1)
    reading.error.detail += "; nor is it a header naming a word and a count column, or a word, a tab and a count";
  return reading;
}

ListReading read_any_list(const std::string& path) { return read_frequency_list(path, parse_any_list); }

}  // namespace wrdfrq::report
