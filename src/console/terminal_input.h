// The keys of a terminal that answers the cursor query: the keys held back while the console
// waited for an answer come first, in order, then the terminal's stream.
#pragma once

#include <optional>
#include <string_view>

#include "console/core/cursor_report.h"
#include "console/core/fixed_queue.h"
#include "console/core/read_result.h"
#include "stream_input.h"

namespace kestrum::console {

class TerminalInput {
 public:
  void open() {
    input_.open(platform::Stream::kTerminal);
    held_.clear();
  }
  /// The next held key, or the next read of the stream.
  ReadResult read(int timeout_ms);
  /// Waits up to timeout_ms for the answer to the cursor query, holding back the keys that come
  /// meanwhile; nullopt when none came in time, or the run is to end.
  std::optional<CursorPosition> await_cursor_report(int timeout_ms);
  /// Drops the held keys and those read but not handed out.
  void discard() {
    held_.clear();
    input_.discard();
  }

 private:
  // The most keys held back while waiting for a report; the start of a report that the wait cut
  // short fits in after them.
  static constexpr std::size_t kHeldKeys = 64;

  void hold(std::string_view bytes);

  StreamInput input_;
  FixedQueue<ReadResult, kHeldKeys + CursorReportScanner::kMaxLength + 1> held_;
};

}  // namespace kestrum::console
