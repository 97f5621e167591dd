// The typeahead buffer: a ring of 50 slots holding at most 49 pending key
// events (one slot always stays free, so head == tail means empty).
#pragma once

#include <array>
#include <cstddef>

namespace wrdfrq {

struct KeyEvent {
  int code = 0;
  int row = -1;  // screen position of a mouse event
  int col = -1;
};

class TypeaheadRing {
 public:
  static constexpr std::size_t kSlots = 50;
  static constexpr std::size_t kCapacity = kSlots - 1;

  bool empty() const { return head_ == tail_; }
  std::size_t size() const { return (tail_ + kSlots - head_) % kSlots; }

  // A key that arrives while the ring is full is dropped.
  bool push(const KeyEvent& event) {
    const std::size_t next = (tail_ + 1) % kSlots;
    if (next == head_) return false;
    slots_[tail_] = event;
    tail_ = next;
    return true;
  }
  const KeyEvent& front() const { return slots_[head_]; }
  void pop() { head_ = (head_ + 1) % kSlots; }
  void clear() { head_ = tail_ = 0; }

 private:
  std::array<KeyEvent, kSlots> slots_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace wrdfrq
