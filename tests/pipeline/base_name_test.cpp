#include "pipeline/base_name.h"

#include <gtest/gtest.h>

namespace wrdfrq {
namespace {

struct Accepted {
  const char* answer;
  const char* base;
};

TEST(BaseName, AcceptedAnswers) {
  const Accepted cases[] = {
      {"", "TEXT"},              // the default
      {"   ", "   "},           // blanks are an answer as typed
      {"book", "book"},
      {"book.txt", "book"},      // the input's own extension is cut
      {"Book.TXT", "Book"},
      {"TEXT.TXT", "TEXT"},
      {".txt", ".txt"},          // nothing before it: not cut, a leading dot is no extension
      {"a.b/book", "a.b/book"},  // dots in a directory part do not count
      {"sub/book.Txt", "sub/book"},
      {"wordsx", "wordsx"},
      {"tempstr", "tempstr"},
  };
  for (const auto& c : cases) {
    auto result = base_name_for(c.answer);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << '"' << c.answer << '"';
    EXPECT_EQ(std::get<std::string>(result), c.base) << '"' << c.answer << '"';
  }
}

// A work file's name with blanks after it names another file ("records
// .dbf") but the same alias, RECORDS, which the program's own table holds:
// refused like the name itself. Blanks before it make another alias.
TEST(BaseName, WorkFileNamesAreComparedAsAliases) {
  const struct {
    const char* answer;
    bool refused;
  } cases[] = {
      {"records ", true},   {"WORDS  ", true},   {"Temp1 ", true},     {"stopword ", true},
      {"tempSTRU   ", true}, {"sub/wrdfrq ", true}, {"temp2 .txt", true}, {" records", false},
      {"records_", false},  {"temp 1", false},   {"words x", false},
  };
  for (const auto& c : cases) {
    auto result = base_name_for(c.answer);
    EXPECT_EQ(std::holds_alternative<BaseNameRefusal>(result), c.refused) << '"' << c.answer << '"';
    if (c.refused) {
      EXPECT_EQ(std::get<BaseNameRefusal>(result).reason,
                "This name is used by the programme's own files; please choose another.");
    }
  }
}

TEST(BaseName, RefusedAnswers) {
  const char* cases[] = {
      "book.dbf", "book.txt.txt", "book.", "a.b", "sub/x.y",    // still an extension
      "records", "WORDS", "wrdfrq", "Temp", "temp1", "TEMP2",    // work files
      "tempstru", "stopword", "wrdfrq.txt", "STOPWORD.TXT", "sub/words",
  };
  for (const char* answer : cases) {
    auto result = base_name_for(answer);
    ASSERT_TRUE(std::holds_alternative<BaseNameRefusal>(result)) << '"' << answer << '"';
    EXPECT_FALSE(std::get<BaseNameRefusal>(result).reason.empty());
  }
}

}  // namespace
}  // namespace wrdfrq
