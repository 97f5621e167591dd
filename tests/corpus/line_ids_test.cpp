// Ids looked up a batch at a time by several threads, the batches
// overlapping, are the ids a lookup token by token gives, and the lines come
// in order with them: one thread (the old way) and several, one batch and
// many; and a system that gives no thread for some of the helpers or any.
#include <gtest/gtest.h>

#include <random>

#include "corpus/line_ids.h"

namespace wrdfrq::corpus {
namespace {

TEST(LineIds, GivesTheIdsOfATokenByTokenLookupInTextOrder) {
  std::mt19937 random(5);
  std::vector<std::vector<std::string>> lines(40000);
  for (auto& line : lines) {
    line.resize(random() % 12);
    for (std::string& word : line) word = "w" + std::to_string(random() % 5000);
  }
  struct Case {
    unsigned threads;
    std::size_t batch_tokens;
  };
  for (const unsigned refused : {0u, 1u, 1000u}) {
    for (const Case& c : {Case{1, LineIds::kBatchTokens}, Case{4, LineIds::kBatchTokens}, Case{1, 1000},
                          Case{4, 1000}, Case{2, 7}, Case{3, 64}}) {
      if (refused != 0 && c.threads == 1) continue;  // no helper to refuse
      SCOPED_TRACE(std::to_string(c.threads) + " threads, batches of " + std::to_string(c.batch_tokens) + ", " +
                   std::to_string(refused) + " thread starts refused");
      refuse_thread_starts_for_testing(refused);
      WordIds sequential, batched;
      sequential.find_or_add("listed");
      batched.add_borrowed("listed");
      std::vector<std::uint32_t> expected, got;
      std::vector<std::uint64_t> numbers;
      for (const auto& line : lines)
        for (const std::string& word : line) expected.push_back(sequential.find_or_add(word));
      LineIds resolver(
          batched,
          [&](const CorpusLine& line, std::span<const std::uint32_t> ids) {
            ASSERT_EQ(line.tokens.size(), ids.size());
            for (std::size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(batched.word(ids[k]), line.tokens[k]);
            got.insert(got.end(), ids.begin(), ids.end());
            numbers.push_back(line.number);
          },
          c.threads, c.batch_tokens);
      std::uint64_t position = 1;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string_view> views(lines[i].begin(), lines[i].end());
        resolver.add({i + 1, position, views});
        position += views.size();
      }
      resolver.finish();
      refuse_thread_starts_for_testing(0);
      EXPECT_TRUE(got == expected);
      ASSERT_EQ(numbers.size(), lines.size());
      for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], i + 1);
    }
  }
}

}  // namespace
}  // namespace wrdfrq::corpus
