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
    kCharacter,    // a character of a line from a stream, its console code in `byte`: no key
  };

  Kind kind = Kind::kEnd;
  unsigned char byte = 0;  // with kByte
  // When the byte arrived, in milliseconds on the terminal's steady clock: a pause in a sequence
  // is told by arrivals, not by when the byte is taken. 0 where the source keeps no time.
  std::int64_t arrived_ms = 0;

  static constexpr ReadResult of(unsigned char byte, std::int64_t arrived_ms = 0) {
    return {Kind::kByte, byte, arrived_ms};
  }
  static constexpr ReadResult of(Kind kind) { return {kind, 0, 0}; }
  static constexpr ReadResult character(unsigned char code) { return {Kind::kCharacter, code, 0}; }
  /// The same input, whenever it arrived.
  friend constexpr bool operator==(ReadResult a, ReadResult b) {
    return a.kind == b.kind && a.byte == b.byte;
  }
};

}  // namespace kestrum::console
