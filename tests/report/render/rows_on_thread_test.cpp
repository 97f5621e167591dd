// The rows handed to another thread come out as they went in, whichever way
// they travel.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "report/render/rows_on_thread.h"

namespace wrdfrq::report {
namespace {

struct RecordingSink : TableSink {
  void add_row(std::string_view cells) override {
    rows.emplace_back(cells);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> rows;
  std::vector<std::thread::id> threads;
};

std::vector<std::string> rows_of(std::size_t count) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < count; ++i)
    rows.push_back(i % 7 == 3 ? std::string() : std::to_string(i) + "\tw" + std::string(i % 50, 'x') + "\t1.5");
  return rows;
}

TEST(RowsOnThread, EveryRowArrivesOnceInOrderThenTheEnd) {
  const std::string longer_than_a_batch(RowsOnThread::kBatchBytes + 5, 'y');
  struct Case {
    const char* name;
    std::vector<std::string> rows;
  };
  std::vector<Case> cases = {{"none", {}}, {"one empty row", {""}}, {"a few", rows_of(10)},
                             {"many batches", rows_of(200000)}, {"a row longer than a batch", {"a", longer_than_a_batch, "b"}}};
  for (const Case& c : cases) {
    for (const auto& [on_thread, ended_first] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
      SCOPED_TRACE(std::string(c.name) + (on_thread ? ", on a thread" : ", in the caller") +
                   (ended_first ? ", the rows ended before finish()" : ""));
      RecordingSink sink;
      std::size_t rows_when_ended = 0;
      int ends = 0;
      std::thread::id ended_on;
      {
        RowsOnThread rows(sink, [&] {
          rows_when_ended = sink.rows.size();
          ended_on = std::this_thread::get_id();
          ++ends;
        }, on_thread);
        EXPECT_EQ(rows.on_thread(), on_thread);
        for (const std::string& row : c.rows) rows.add_row(row);
        if (ended_first) rows.end_rows();
        rows.finish();
        EXPECT_EQ(ends, 1);
      }
      EXPECT_EQ(ends, 1);  // not again when dropped
      EXPECT_EQ(sink.rows, c.rows);
      EXPECT_EQ(rows_when_ended, c.rows.size());
      EXPECT_EQ(ended_on != std::this_thread::get_id(), on_thread);
      for (const std::thread::id id : sink.threads) EXPECT_EQ(id == ended_on, true);
    }
  }
}

// Dropped unfinished: the rows are taken, and the end does not come unless
// the rows were ended, when the end already under way is seen through.
TEST(RowsOnThread, DroppedUnfinishedTakesTheRowsButDoesNotEnd) {
  for (const auto& [on_thread, ended] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
    RecordingSink sink;
    int ends = 0;
    {
      RowsOnThread rows(sink, [&] { ++ends; }, on_thread);
      for (const std::string& row : rows_of(50000)) rows.add_row(row);
      if (ended) rows.end_rows();
    }
    EXPECT_EQ(ends, ended ? 1 : 0) << on_thread;
    EXPECT_EQ(sink.rows, rows_of(50000));
  }
}

// What the sink throws on the thread comes out of finish(), on the
// caller's thread; the rows after it do not hold up the one who gives them.
TEST(RowsOnThread, WhatTheSinkThrowsIsThrownByFinish) {
  struct FailingSink : TableSink {
    void add_row(std::string_view) override {
      if (++rows == 1000) throw std::runtime_error("the sink failed");
    }
    int rows = 0;
  } sink;
  bool ended = false;
  RowsOnThread rows(sink, [&] { ended = true; });
  for (const std::string& row : rows_of(300000)) rows.add_row(row);  // many batches after the failure
  try {
    rows.finish();
    ADD_FAILURE() << "finish did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the sink failed");
  }
  EXPECT_EQ(sink.rows, 1000);
  EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace wrdfrq::report
