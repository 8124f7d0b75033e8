// The keys of a terminal that answers the cursor query: the keys held back while the console
// waited for an answer come first, in order, then the terminal's stream. Each byte is stamped
// with its arrival, for the key decoder's pauses. The terminal's answer is never typed: a stop
// waits for the wait to end, so that the answer is not left to another reader of the terminal;
// one that has begun when the wait ends is swallowed whenever its rest comes (the keys typed
// after the wait stay keys where they do not complete it); and a terminal that did not answer
// in time is no longer waited for until an answer is seen among the keys.
#pragma once

#include <cstddef>
#include <cstdint>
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
    observer_.wait_begins();
  }
  /// Of the stream's next bytes, the `normal` ones after the `earlier` ones were typed under the
  /// terminal's normal settings: a line feed among them is an Enter.
  void read_line_feeds_as_enter(std::size_t earlier, std::size_t normal) {
    input_.read_line_feeds_as_enter(earlier, normal);
  }
  /// The next held key, or the next read of the stream.
  ReadResult read(int timeout_ms);
  /// Waits up to timeout_ms for the answer to the cursor query just sent (not at all for a
  /// terminal taken not to answer), holding back the keys that come meanwhile; nullopt when none
  /// came in time, or the run is to end. A stop that comes meanwhile is taken after it.
  std::optional<CursorPosition> await_cursor_report(int timeout_ms);
  /// The system's code of the read that failed and so ended the keys, or 0 where they ended.
  int failure() const { return input_.failure(); }
  /// Drops the held keys and those read but not handed out.
  void discard() {
    held_.clear();
    input_.discard();
    report_ = CursorReportScanner{};
  }

 private:
  // The most keys held back while waiting for a report; the start of a report that the wait cut
  // short fits in after them.
  static constexpr std::size_t kHeldKeys = 64;

  // Holds bytes that arrived at `arrived_ms`; with `esc_taken` the first is an Esc taken
  // earlier, which keeps its own arrival.
  void hold(std::string_view bytes, std::int64_t arrived_ms, bool esc_taken);
  // Passes a byte through the report scanner, holding what is not a report.
  CursorReportScanner::Step scan(ReadResult input);
  // The wait for the answer, once the stops are deferred.
  std::optional<CursorPosition> wait_for_report(int timeout_ms);
  // The wait is over: a lone Esc taken goes back; a begun report stays for its rest.
  void release_report();

  StreamInput input_;
  FixedQueue<ReadResult, kHeldKeys + CursorReportScanner::kMaxLength + 1> held_;
  CursorReportScanner report_;       // the answer to the last query, while it comes
  std::int64_t esc_arrived_ms_ = 0;  // of the Esc that report_ took
  // False once a query got no answer in time, until a report is seen again.
  bool answering_ = true;
  CursorReportScanner observer_;  // looks for a report among the keys, taking nothing
};

}  // namespace kestrum::console
