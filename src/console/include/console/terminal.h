// What the console runs on: a byte stream to a terminal (or to the process's own streams when
// there is none) and the few facts about it that the console needs. The program's terminals are
// the console's own; tests and other back-ends give theirs to start().
#pragma once

#include <optional>
#include <string_view>

#include "console/core/read_result.h"
#include "console/core/screen.h"
#include "platform/streams.h"

namespace kestrum::console {

/// What the console assumes where the terminal reports no size of its own.
inline constexpr ScreenSize kDefaultSize{25, 80};

class Terminal {
 public:
  /// The size the terminal has now, at most 255 each way; a 0 keeps the size it had.
  virtual ScreenSize size() = 0;
  /// The sequences the screen may send; none for a plain stream.
  virtual ScreenControls controls() const = 0;
  /// The byte that the terminal's erase key sends.
  virtual unsigned char erase_key() const = 0;
  /// Sends the bytes of one flush, all of them, with one write(2) unless the kernel takes less.
  /// A terminal that has stopped reading is waited for until an end of the run is asked for.
  virtual platform::WriteResult write(std::string_view bytes) = 0;
  /// The next read; timeout_ms < 0 waits without limit.
  virtual ReadResult read(int timeout_ms) = 0;
  /// Waits up to timeout_ms for the terminal's answer to controls().locate, holding back the keys
  /// that come meanwhile, in order, for the reads after it; nullopt when none came in time.
  virtual std::optional<CursorPosition> await_cursor_report(int timeout_ms) = 0;
  /// Throws away input typed ahead and not yet read.
  virtual void discard_input() = 0;
  /// True where the break key that has come was shown as ^C by the terminal itself (an echo of
  /// its own), so that the console shows only the end of the row.
  virtual bool shows_break_key_itself() const { return false; }
  /// True when the next read is answered from bytes already taken in, without a wait.
  virtual bool input_buffered() const { return false; }
  /// After a continue: the terminal taken back for the run, as it was before the stop.
  virtual void resume() {}
  /// The input ended before the dialogue was complete, and the last row has been ended. A
  /// terminal that hung up needs no word; a stream of answers that ran out does, and so does a
  /// read that failed.
  virtual void report_early_end() {}

 protected:
  ~Terminal() = default;
};

/// Starts the console on a given terminal: the break key is taken over, and the run-time's
/// standard channels are bound to the console on `terminal`.
void start(Terminal& terminal);

}  // namespace kestrum::console
