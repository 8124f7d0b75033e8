// A first-in first-out queue of at most N values in place: nothing is allocated. A value pushed
// onto a full queue is dropped.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrum::console {

template <typename T, std::uint8_t N>
class FixedQueue {
 public:
  void push(T value) {
    if (count_ == N) return;
    values_[(head_ + count_) % N] = value;
    ++count_;
  }
  std::optional<T> pop() {
    if (count_ == 0) return std::nullopt;
    const T value = values_[head_];
    head_ = static_cast<std::uint8_t>((head_ + 1) % N);
    --count_;
    return value;
  }
  void clear() { count_ = 0; }

 private:
  T values_[N] = {};
  std::uint8_t head_ = 0;
  std::uint8_t count_ = 0;
};

}  // namespace kestrum::console
