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
    bool cancelled;                // with complete: a CAN or SUB inside it, so no position
    bool esc_taken;                // handed_back begins with an Esc taken by an earlier byte
    std::string_view handed_back;  // bytes found not to belong to a report, in order
  };

  /// A wait for an answer begins: an Esc may start one.
  void wait_begins() { waiting_ = true; }
  /// Takes one byte of the input. Outside a wait only a report that has begun takes any.
  ///
  /// Inside a report a DEL is nothing, a CAN or SUB cancels it (its rest is still taken) and
  /// an Esc starts a new one. Bytes that came during the wait are the terminal's: a report they
  /// leave unfinished is thrown away when a control byte cuts it short, and goes back only
  /// where it turns out to be another sequence (a cursor key), which the key decoder consumes
  /// whole. Bytes that come after the wait are taken only for as long as they complete it.
  Step feed(unsigned char byte);
  /// The wait is over: a lone Esc taken as the start of a report goes back to the input (it may
  /// be the Esc key). A report that has begun (Esc and '[' seen) stays taken, for the rest to
  /// complete it whenever it comes; nothing goes back.
  std::string_view release();
  /// A report has begun and its rest is still to come.
  bool begun() const;
  /// An Esc is taken, and whether a report follows is still to be seen.
  bool lone_esc() const { return state_ == State::kEscape; }
  /// The position of the last complete report, from 0, each at most 255.
  CursorPosition position() const;

 private:
  enum class State : std::uint8_t { kIdle, kEscape, kIntroducer, kRow, kSeparator, kColumn };

  void restart();
  void begin();  // an Esc: perhaps the start of a report
  void hand_back(unsigned char byte);
  void hand_back_taken();
  // The byte after a report that has ended: an Esc in a wait begins another; anything else is
  // typing.
  void start_afresh(unsigned char byte);
  // Moves the report on by `byte`; false where it does not fit.
  bool advance(unsigned char byte);
  Step handed() const { return {false, false, esc_taken_, {handed_, handed_count_}}; }

  State state_ = State::kIdle;
  bool waiting_ = false;    // a wait is in progress
  bool late_ = false;       // the report began in a wait that is over
  bool cancelled_ = false;  // a CAN or SUB came inside the report
  // The report's bytes so far; once it is late, only those that came after the wait.
  unsigned char taken_[kMaxLength] = {};
  std::uint8_t taken_count_ = 0;
  char handed_[kMaxLength + 1] = {};
  std::uint8_t handed_count_ = 0;
  bool esc_taken_ = false;  // handed_ begins with the Esc of taken_
  unsigned row_ = 0;
  unsigned column_ = 0;
};

}  // namespace kestrum::console
