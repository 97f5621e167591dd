// A table's rows handed to another sink on a thread of its own, in batches,
// so that whoever makes the rows does not wait for a slow rendering (the
// workbook's library formats and compresses far slower than the rest of a
// view makes its rows). The rows arrive in order, each once; memory is a
// few batches.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "report/render/typed_table.h"

namespace wrdfrq::report {

class RowsOnThread : public TableSink {
 public:
  // `then` runs after the last row, on the same thread as the rows.
  // Without `on_thread` (or where no thread can be started) the rows go to
  // `target` as they come and `then` runs in finish(): the same calls in
  // the same order, on the caller's thread.
  RowsOnThread(TableSink& target, std::function<void()> then, bool on_thread = true);
  ~RowsOnThread() override;  // finishes without `then` (unless the rows were ended)
  RowsOnThread(const RowsOnThread&) = delete;
  RowsOnThread& operator=(const RowsOnThread&) = delete;

  void add_row(std::string_view cells) override;
  // The last row is given: the thread goes on to `then` without waiting
  // for finish(), which then waits for it; no row after it. Rows ended so
  // are finished, `then` included, even when dropped.
  void end_rows();
  // Every row given and `then` done; once. What the target or `then`
  // threw on the thread is thrown here (the rows after it are dropped).
  void finish();
  bool on_thread() const { return worker_.joinable(); }

  static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMostWaitingBatches = 4;

 private:
  void hand_on();
  void work();

  TableSink& target_;
  std::function<void()> then_;
  std::string batch_;  // rows, each its length (4 bytes, host order) and its cells
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  bool ended_ = false;
  bool rows_ended_ = false;  // end_rows() called (read on the caller's thread only)
  bool finished_ = false;
  std::exception_ptr thrown_;
  std::thread worker_;
};

}  // namespace wrdfrq::report
