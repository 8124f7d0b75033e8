#include "terminal_input.h"

#include <algorithm>
#include <cstdint>

#include "arrival_clock.h"
#include "console/core/codes.h"
#include "platform/process.h"
#include "platform/signals.h"

namespace kestrum::console {

ReadResult TerminalInput::read(int timeout_ms) {
  for (;;) {
    if (const std::optional<ReadResult> held = held_.pop()) return *held;
    ReadResult input = input_.read(timeout_ms);
    if (input.kind != ReadResult::Kind::kByte) return input;
    input.arrived_ms = arrival_clock_ms();
    if (report_.begun()) {
      // The rest of a report that outlasted its wait: swallowed whole whenever it comes.
      if (scan(input).complete) {
        answering_ = true;
        return ReadResult::of(ReadResult::Kind::kInterrupted);
      }
      continue;
    }
    // A terminal taken not to answer shows that it does by a report among the keys.
    if (!answering_ && observer_.feed(input.byte).complete) answering_ = true;
    return input;
  }
}

void TerminalInput::hold(std::string_view bytes, std::int64_t arrived_ms, bool esc_taken) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // An Esc the scanner took keeps its own arrival, which tells an Esc key from a sequence.
    const std::int64_t at = i == 0 && esc_taken ? esc_arrived_ms_ : arrived_ms;
    held_.push(ReadResult::of(static_cast<unsigned char>(bytes[i]), at));
  }
}

CursorReportScanner::Step TerminalInput::scan(ReadResult input) {
  const CursorReportScanner::Step step = report_.feed(input.byte);
  hold(step.handed_back, input.arrived_ms, step.esc_taken);
  if (input.byte == kEscCode && report_.lone_esc()) esc_arrived_ms_ = input.arrived_ms;
  return step;
}

void TerminalInput::release_report() {
  // What goes back is a lone Esc the scanner took.
  hold(report_.release(), arrival_clock_ms(), true);
}

std::optional<CursorPosition> TerminalInput::await_cursor_report(int timeout_ms) {
  // A stop now would give the terminal back before its answer has come, which would then be left
  // in the terminal's queue, for the shell to read or to echo.
  platform::defer_stops(true);
  const std::optional<CursorPosition> at = wait_for_report(timeout_ms);
  platform::defer_stops(false);
  return at;
}

std::optional<CursorPosition> TerminalInput::wait_for_report(int timeout_ms) {
  // After a query in vain the terminal is taken not to answer: what it has sent already is
  // looked at, and nothing more is waited for, so that keys are not held up.
  const std::int64_t deadline = arrival_clock_ms() + (answering_ ? timeout_ms : 0);
  bool begun = report_.begun();
  report_.wait_begins();
  while (held_.size() < kHeldKeys) {
    const std::int64_t left = deadline - arrival_clock_ms();
    ReadResult input = input_.read(static_cast<int>(std::max<std::int64_t>(left, 0)));
    if (input.kind == ReadResult::Kind::kByte) {
      input.arrived_ms = arrival_clock_ms();
      const CursorReportScanner::Step step = scan(input);
      if (step.complete) {
        answering_ = true;
        release_report();
        if (step.cancelled) return std::nullopt;
        return report_.position();
      }
      begun = begun || report_.begun();
      continue;
    }
    if (input.kind == ReadResult::Kind::kTimeout) break;
    // Other signals of ours leave the wait to run its course; the end of the run does not.
    if (input.kind == ReadResult::Kind::kInterrupted && !platform::end_requested()) continue;
    // The bytes of a report cut short come before the end, in the order they arrived.
    release_report();
    if (input.kind == ReadResult::Kind::kEnd) held_.push(input);
    return std::nullopt;
  }
  // No answer in time. One that has begun is still taken as one; none at all means a terminal
  // that does not answer.
  if (!begun && !report_.begun()) answering_ = false;
  release_report();
  return std::nullopt;
}

}  // namespace kestrum::console
