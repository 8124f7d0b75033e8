// Turns the bytes a terminal sends into the console's keys: escape sequences of cursor and
// function keys are swallowed, and so are the strings a terminal sends (OSC, DCS, APC, PM, SOS,
// up to their BEL or ST); a lone Esc is told from the start of a sequence by a pause, or by a
// byte after it that begins no sequence; UTF-8 characters become the PC character codes
// 128-255, the erase key becomes Backspace, and a line feed, like a carriage return, is Enter.
//
// It is fed one read result at a time and queues the keys that result completes, so a wait that
// a signal cuts short loses nothing of a sequence in progress. A pause is measured between the
// bytes' arrivals, so neither an interrupted wait nor a late read stretches or shortens it.
#pragma once

#include <cstdint>
#include <optional>

#include "console/core/fixed_queue.h"
#include "console/core/key.h"
#include "console/core/read_result.h"
#include "console/core/utf8_character.h"

namespace kestrum::console {

/// What terminals send for their erase key unless their settings name another.
inline constexpr unsigned char kDefaultEraseKey = 127;

class KeyDecoder {
 public:
  /// How long after a sequence's last byte (a lone Esc's own arrival) the rest may still come.
  static constexpr int kSequenceWaitMs = 50;

  void reset(unsigned char erase_key);

  /// The timeout for a read at `now_ms`: what is left of the wait for the rest of a sequence
  /// (0 once it is over), or kWaitWithoutLimit when no sequence is in progress.
  int wait_ms(std::int64_t now_ms) const;
  /// A byte, a timeout (the sequence in progress has stopped) or the end; the console acts on
  /// interruptions and the break key itself. A byte that arrived after the sequence's wait was
  /// over counts as coming after a timeout.
  void feed(ReadResult input);
  /// The next complete key, if any.
  std::optional<Key> next();
  /// Forgets a sequence in progress and the keys not yet taken (typed-ahead input is discarded).
  void discard();

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,     // Esc seen: the Esc key, or a sequence
    kCsiStart,   // Esc [ seen, nothing after it yet
    kCsi,        // inside Esc [ params final
    kCsiFinal,   // Esc [ [: one final byte follows (a text console's function keys)
    kSs3,        // Esc O: params and one final byte
    kString,     // a string (Esc ] or Esc P, Esc _, Esc ^, Esc X): up to BEL or ST
    kStringEsc,  // Esc inside a string: ST if a backslash follows
    kUtf8,       // inside a multi-byte character
  };

  void timed_out();
  void byte(unsigned char input);
  void escaped(unsigned char input);
  void ground(unsigned char input);

  unsigned char erase_key_ = kDefaultEraseKey;
  State state_ = State::kGround;
  std::int64_t last_arrival_ms_ = 0;  // of the last byte, in a sequence or not
  bool after_enter_ = false;          // the last byte was a carriage return, taken as Enter
  Utf8Character character_;           // the multi-byte character in progress

  // The most keys one read completes is well below this.
  FixedQueue<Key, 4> queue_;
};

}  // namespace kestrum::console
