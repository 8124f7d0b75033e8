// What one read from a terminal gives.
#pragma once

#include <cstdint>

namespace kestrum::console {

/// The timeout of a read that waits without limit.
inline constexpr int kWaitWithoutLimit = -1;

struct ReadResult {
  enum class Kind : std::uint8_t {
    kByte,         // a byte arrived
    kTimeout,      // nothing arrived within the time given
    kEnd,          // the input has ended: a hang-up, or the end of a file or pipe
    kInterrupted,  // a signal of ours ended the wait
    kBreak,        // the break key arrived as a byte of the input, where no signal brings it
  };

  Kind kind = Kind::kEnd;
  unsigned char byte = 0;  // with kByte

  static constexpr ReadResult of(unsigned char byte) { return {Kind::kByte, byte}; }
  static constexpr ReadResult of(Kind kind) { return {kind, 0}; }
  friend constexpr bool operator==(ReadResult, ReadResult) = default;
};

}  // namespace kestrum::console
