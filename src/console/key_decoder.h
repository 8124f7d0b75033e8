// Turns the bytes a terminal sends into the console's key codes: escape sequences of cursor and
// function keys are swallowed, a lone Esc is told from the start of a sequence, UTF-8 characters
// become the PC character codes 128-255, and the erase key becomes Backspace.
//
// It is fed one read result at a time and queues the keys that result completes, so a wait that
// a signal cuts short loses nothing of a sequence in progress.
#pragma once

#include <cstdint>

#include "console/terminal.h"

namespace kestrum::console {

// Key values besides the codes 0-255.
inline constexpr int kKeyEnd = -2;    // the key input has ended
inline constexpr int kKeyBreak = -4;  // the break key arrived as a byte (no-terminal mode)

class KeyDecoder {
 public:
  // How long to wait for the rest of a sequence before taking what came as complete.
  static constexpr int kSequenceWaitMs = 50;
  static constexpr int kNoLimit = -1;

  // has_screen false: input is a plain byte stream, where a line feed or a carriage return (or
  // both together) is Enter, code 3 is the break key, a last line without a line end is ended
  // by the input's end, and sequences are told apart by their bytes alone.
  void reset(bool has_screen, unsigned char erase_key);

  // The timeout for the next read: limited only while a sequence might still go on.
  int wait_ms() const;
  // A byte 0-255, kReadTimeout or kReadEnd.
  void feed(int input);
  // The next complete key, if any.
  bool next(int& key);
  // Forgets a sequence in progress and the keys not yet taken (typed-ahead input is discarded).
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

  void ground(int byte);
  void start_utf8(int byte);
  void end_of_input();
  void push(int key);

  bool has_screen_ = true;
  unsigned char erase_key_ = kDefaultEraseKey;
  State state_ = State::kGround;
  bool after_carriage_return_ = false;  // no-terminal mode: a line feed next is the same Enter
  bool mid_line_ = false;               // no-terminal mode: bytes since the last Enter
  char32_t code_point_ = 0;
  char32_t smallest_ = 0;  // the least code point the sequence may encode (no overlong forms)
  std::uint8_t continuations_left_ = 0;

  static constexpr std::uint8_t kQueueSize = 4;
  int queue_[kQueueSize] = {};
  std::uint8_t queue_head_ = 0;
  std::uint8_t queue_count_ = 0;
};

}  // namespace kestrum::console
