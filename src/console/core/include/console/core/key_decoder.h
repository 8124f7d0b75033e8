// Turns the bytes a terminal sends into the console's keys: escape sequences of cursor and
// function keys are swallowed, a lone Esc is told from the start of a sequence by a pause, UTF-8
// characters become the PC character codes 128-255, and the erase key becomes Backspace.
//
// It is fed one read result at a time and queues the keys that result completes, so a wait that
// a signal cuts short loses nothing of a sequence in progress.
#pragma once

#include <cstdint>
#include <optional>

#include "console/core/fixed_queue.h"
#include "console/core/key.h"
#include "console/core/read_result.h"

namespace kestrum::console {

/// What terminals send for their erase key unless their settings name another.
inline constexpr unsigned char kDefaultEraseKey = 127;

class KeyDecoder {
 public:
  /// How long to wait for the rest of a sequence before taking what came as complete.
  static constexpr int kSequenceWaitMs = 50;

  void reset(unsigned char erase_key);

  /// The timeout for the next read: limited only while a sequence might still go on, otherwise
  /// kWaitWithoutLimit.
  int wait_ms() const;
  /// A byte, a timeout (the sequence in progress has stopped) or the end; the console acts on
  /// interruptions and the break key itself.
  void feed(ReadResult input);
  /// The next complete key, if any.
  std::optional<Key> next();
  /// Forgets a sequence in progress and the keys not yet taken (typed-ahead input is discarded).
  void discard();

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,     // Esc seen: the Esc key, a sequence, or Alt with a key
    kEscapeAlt,  // Esc Esc: Alt with a sequence or with Esc, ignored either way
    kCsiStart,   // Esc [ seen, nothing after it yet
    kCsi,        // inside Esc [ params final
    kCsiFinal,   // Esc [ [: one final byte follows (the Linux console's function keys)
    kSs3,        // Esc O: params and one final byte
    kUtf8,       // inside a multi-byte character
  };

  void byte(unsigned char input);
  void ground(unsigned char input);
  void start_utf8(unsigned char input);

  unsigned char erase_key_ = kDefaultEraseKey;
  State state_ = State::kGround;
  char32_t code_point_ = 0;
  char32_t smallest_ = 0;  // the least code point the sequence may encode (no overlong forms)
  std::uint8_t continuations_left_ = 0;

  // The most keys one read completes is well below this.
  FixedQueue<Key, 4> queue_;
};

}  // namespace kestrum::console
