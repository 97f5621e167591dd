#include "report/render/rows_on_thread.h"

#include <cassert>
#include <cstring>
#include <system_error>
#include <utility>

namespace wrdfrq::report {

RowsOnThread::RowsOnThread(TableSink& target, std::function<void()> then, bool on_thread)
    : target_(target), then_(std::move(then)) {
  if (!on_thread) return;
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had: the rows are written as they come.
  }
  if (worker_.joinable()) batch_.reserve(kBatchBytes + 4096);
}

// Dropped unfinished (the table is not to be written): the rows given are
// still taken in, but `then` does not run, unless the rows were ended and
// the thread may be running it already.
RowsOnThread::~RowsOnThread() {
  if (!rows_ended_) then_ = nullptr;
  try {
    finish();
  } catch (...) {
    // Dropped unfinished: nothing of the table is to be written anyway.
  }
}

void RowsOnThread::add_row(std::string_view cells) {
  assert(!finished_ && !rows_ended_);
  if (!worker_.joinable()) {
    target_.add_row(cells);
    return;
  }
  const auto size = static_cast<std::uint32_t>(cells.size());
  char length[sizeof size];
  std::memcpy(length, &size, sizeof size);
  batch_.append(length, sizeof size);
  batch_.append(cells);
  if (batch_.size() >= kBatchBytes) hand_on();
}

void RowsOnThread::hand_on() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.size() < kMostWaitingBatches; });
  waiting_.push_back(std::move(batch_));
  changed_.notify_all();
  lock.unlock();
  batch_ = std::string();
  batch_.reserve(kBatchBytes + 4096);
}

void RowsOnThread::work() {
  bool failing = false;  // after an exception the rows are still taken, unread
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !waiting_.empty() || ended_; });
    if (waiting_.empty()) break;
    std::string batch = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    lock.unlock();
    if (failing) continue;
    try {
      for (std::size_t at = 0; at < batch.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, batch.data() + at, sizeof size);
        at += sizeof size;
        target_.add_row(std::string_view(batch).substr(at, size));
        at += size;
      }
    } catch (...) {
      thrown_ = std::current_exception();
      failing = true;
    }
  }
  if (failing || !then_) return;
  try {
    then_();
  } catch (...) {
    thrown_ = std::current_exception();
  }
}

void RowsOnThread::end_rows() {
  if (rows_ended_ || finished_) return;
  rows_ended_ = true;
  if (!worker_.joinable()) return;  // `then` runs in finish()
  if (!batch_.empty()) hand_on();
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void RowsOnThread::finish() {
  if (finished_) return;
  if (!worker_.joinable()) {
    finished_ = true;
    if (then_) then_();
    return;
  }
  end_rows();
  finished_ = true;
  worker_.join();
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
}

}  // namespace wrdfrq::report
