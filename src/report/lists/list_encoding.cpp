/*
 * Decides how a list's words are to be decoded and, where needed, rewrites them in UTF-8 through
 * iconv. settle_encoding uses the given name or tries the candidates in turn, and convert_to_utf8
 * converts from a named encoding without choosing. Both end in convert_list, which builds a new
 * buffer word by word with ToUtf8 and replaces the list only once every word has been converted,
 * so a failure leaves the list as it was.
 */
#include "report/lists/list_encoding.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <limits>

namespace wrdfrq::report {

namespace {

// iconv_open returns this value on failure, so it marks a converter that did not open.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// One converter to UTF-8, open for a list's words.
class ToUtf8 {
 public:
  explicit ToUtf8(const std::string& from) : cd_(::iconv_open("UTF-8", from.c_str())) {}
  ~ToUtf8() {
    if (cd_ != kNoIconv) ::iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;
  bool available() const { return cd_ != kNoIconv; }

  enum class Result { whole, cut_end, invalid };

  // The word in UTF-8, a byte that does not decode kept as it is, and so
  // the bytes of a character cut by the word's end.
  Result convert(std::string_view word, std::string& utf8) {
    utf8.clear();
    Result result_of_word = Result::whole;
    while (!word.empty()) {
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      // Running out of room would be taken for an invalid byte below, so the buffer is generous:
      // 216 bytes for a 50-byte word.
      buffer_.resize(4 * word.size() + 16);
      char* in = const_cast<char*>(word.data());
      std::size_t in_left = word.size();
      char* out = buffer_.data();
      std::size_t out_left = buffer_.size();
      const std::size_t result = ::iconv(cd_, &in, &in_left, &out, &out_left);
      // Saved before the append, which may change errno.
      const int stop = errno;
      // What was converted before the stop is kept, and the input already consumed is dropped, so
      // `word` starts at the byte that stopped iconv.
      utf8.append(buffer_.data(), buffer_.size() - out_left);
      word.remove_prefix(word.size() - in_left);
      if (result != static_cast<std::size_t>(-1)) break;
      if (stop == EINVAL) {  // the word ends inside a character
        utf8 += word;
        // An invalid byte found earlier outweighs the cut end, so decodes_whole still rejects the
        // word.
        return result_of_word == Result::whole ? Result::cut_end : result_of_word;
      }
      result_of_word = Result::invalid;
      utf8 += word.front();  // the byte that did not decode
      word.remove_prefix(1);
    }
    return result_of_word;
  }

 private:
  iconv_t cd_;
  std::string buffer_;
};

bool decodes_whole(const FrequencyList& list, ToUtf8& converter) {
  std::string utf8;
  for (const auto* entries : {&list.entries(), &list.wide_count_entries()})
    for (const ListEntry& entry : *entries)
      switch (converter.convert(list.word(entry), utf8)) {
        case ToUtf8::Result::whole:
          break;
        case ToUtf8::Result::cut_end:
          // A character broken at the end is accepted only in a word that fills its 50 columns,
          // where the list itself may have cut it.
          if (!list.cut_at(entry)) return false;
          break;
        case ToUtf8::Result::invalid:
          return false;
      }
  return true;
}

// The list with every word in UTF-8.
bool convert_list(FrequencyList& list, ToUtf8& converter, std::string& error) {
  // A separate buffer, because list.word still reads the old bytes during the conversion.
  ListBytes bytes;
  std::string utf8;
  auto convert_entries = [&](const std::vector<ListEntry>& entries, std::vector<ListEntry>& converted) {
    converted.reserve(entries.size());
    for (const ListEntry& entry : entries) {
      converter.convert(list.word(entry), utf8);
      // word_length has 8 bits; a longer word would have its length wrapped by the cast below.
      if (utf8.size() > std::numeric_limits<decltype(ListEntry::word_length)>::max()) {
        error = "the word \"" + std::string(list.word(entry)) + "\" is longer than 255 bytes in UTF-8";
        return false;
      }
      if (bytes.size() + utf8.size() > std::numeric_limits<std::uint32_t>::max()) {
        error = "the words come to more than 4 GiB in UTF-8";
        return false;
      }
      // The offset is taken before the word is appended. Words lie back to back with no separator,
      // so each is found by offset and length alone.
      converted.push_back(
          {static_cast<std::uint32_t>(bytes.size()), entry.count, static_cast<std::uint8_t>(utf8.size())});
      bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    }
    return true;
  };
  std::vector<ListEntry> entries, wide;
  if (!convert_entries(list.entries(), entries) || !convert_entries(list.wide_count_entries(), wide)) return false;
  list = FrequencyList::assemble(std::move(bytes), std::move(entries), list.line_count(), std::move(wide));
  return true;
}

// "utf-8", "UTF8" and "utf_8" name one encoding.
std::string canonical(const std::string& name) {
  // The key serves only for comparison; iconv is given the name as the caller wrote it.
  std::string key;
  for (char c : name)
    if (c != '-' && c != '_') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

bool settle_encoding(FrequencyList& list, const std::optional<std::string>& given, ListEncoding& encoding,
                     std::string& error) {
  if (given) {
    encoding.name = *given;
    const std::string key = canonical(*given);
    // UTF-8 and GB18030 are decoded directly when shown, so the list's bytes stay untouched and
    // are not checked here.
    if (key == "UTF8") {
      encoding.shown = WordEncoding::utf8;
      return true;
    }
    if (key == "GB18030") {
      encoding.shown = WordEncoding::gb18030;
      return true;
    }
    ToUtf8 converter(*given);
    if (!converter.available()) {
      error = "unknown encoding \"" + *given + "\" (iconv -l lists the names known)";
      return false;
    }
    encoding.shown = WordEncoding::utf8;
    return convert_list(list, converter, error);
  }
  encoding.shown = choose_encoding(list);
  encoding.name = encoding_name(encoding.shown);
  if (encoding.shown != WordEncoding::escaped_bytes) return true;
  ToUtf8 big5("BIG5");
  // Tested before converting, because convert_list keeps undecodable bytes and would not reject a
  // wrong guess. If Big5 is unavailable or does not fit, the list stays shown as bytes, which
  // still counts as success.
  if (!big5.available() || !decodes_whole(list, big5)) return true;
  encoding = {WordEncoding::utf8, "Big5"};
  return convert_list(list, big5, error);
}

bool convert_to_utf8(FrequencyList& list, const std::string& from, std::string& error) {
  ToUtf8 converter(from);
  if (!converter.available()) {
    error = "unknown encoding \"" + from + "\" (iconv -l lists the names known)";
    return false;
  }
  return convert_list(list, converter, error);
}

}  // namespace wrdfrq::report
