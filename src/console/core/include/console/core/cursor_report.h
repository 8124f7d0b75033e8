// The terminal's answer to the cursor position query (ESC [ 6 n): ESC [ row ; column R, both
// counted from 1. The scanner picks it out of the input that comes while the console waits for
// it; everything else is the user's typing and is handed back in order.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/core/screen.h"

namespace kestrum::console {

class CursorReportScanner {
 public:
  /// The most bytes taken as the start of a report before they are known to be one.
  static constexpr std::uint8_t kMaxLength = 16;

  struct Step {
    bool complete;                 // the byte completed a report
    std::string_view handed_back;  // bytes found not to belong to a report, in order
  };

  /// Takes one byte of the input.
  Step feed(unsigned char byte);
  /// The wait is over: a lone Esc taken as the start of a report goes back to the input (it may
  /// be the Esc key). A report that has begun (Esc and '[' seen) stays taken, for the rest to
  /// complete it whenever it comes; nothing goes back.
  std::string_view release();
  /// A report has begun and its rest is still to come.
  bool begun() const;
  /// The position of the last complete report, from 0, each at most 255.
  CursorPosition position() const;

 private:
  enum class State : std::uint8_t { kIdle, kEscape, kIntroducer, kRow, kSeparator, kColumn };

  void restart();
  void begin();  // an Esc: perhaps the start of a report
  void hand_back(unsigned char byte);

  State state_ = State::kIdle;
  unsigned char taken_[kMaxLength] = {};
  std::uint8_t taken_count_ = 0;
  char handed_[kMaxLength + 1] = {};
  std::uint8_t handed_count_ = 0;
  unsigned row_ = 0;
  unsigned column_ = 0;
};

}  // namespace kestrum::console
