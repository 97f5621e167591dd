// A word typed on the command line, in each of the encodings a list is
// shown in.
#include <gtest/gtest.h>

#include <string>

#include "report/lists/typed_words.h"

namespace wrdfrq::report {
namespace {

TEST(TypedWords, AreTakenToTheListsEncodingAndCutTo50Bytes) {
  std::string bytes;
  ASSERT_TRUE(word_in_list_encoding("\xe4\xb8\xad", WordEncoding::utf8, bytes));
  EXPECT_EQ(bytes, "\xe4\xb8\xad");
  ASSERT_TRUE(word_in_list_encoding("\xe4\xb8\xad", WordEncoding::gb18030, bytes));
  EXPECT_EQ(bytes, "\xd6\xd0");  // 中 in GB18030
  ASSERT_TRUE(word_in_list_encoding("a\\xFFb\\x5C\\xz", WordEncoding::escaped_bytes, bytes));
  EXPECT_EQ(bytes, "a\xff" "b\\\\xz");
  ASSERT_TRUE(word_in_list_encoding(std::string(60, 'w'), WordEncoding::utf8, bytes));
  EXPECT_EQ(bytes.size(), 50u);
  EXPECT_FALSE(word_in_list_encoding("\xff", WordEncoding::gb18030, bytes));

}

}  // namespace
}  // namespace wrdfrq::report
