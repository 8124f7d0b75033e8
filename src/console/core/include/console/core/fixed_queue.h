// A first-in, first-out queue of at most N items in a fixed array: the console's queues of keys,
// framed reads and held-back input, none of which may allocate.
#pragma once

#include <cstddef>
#include <optional>

namespace kestrum::console {

template <typename T, std::size_t N>
class FixedQueue {
 public:
  /// Adds an item at the back; false, and nothing added, when the queue is full.
  bool push(T item) {
    if (count_ == N) return false;
    items_[(head_ + count_) % N] = item;
    ++count_;
    return true;
  }
  /// The item at the front, taken out; nullopt when the queue is empty.
  std::optional<T> pop() {
    if (count_ == 0) return std::nullopt;
    const T item = items_[head_];
    head_ = (head_ + 1) % N;
    --count_;
    return item;
  }
  void clear() { count_ = 0; }
  std::size_t size() const { return count_; }

 private:
  T items_[N] = {};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace kestrum::console
