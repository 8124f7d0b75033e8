#include "terminal_input.h"

#include <chrono>

#include "platform/process.h"

namespace kestrum::console {
namespace {

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ReadResult TerminalInput::read(int timeout_ms) {
  const std::optional<ReadResult> held = held_.pop();
  return held ? *held : input_.read(timeout_ms);
}

void TerminalInput::hold(std::string_view bytes) {
  for (const char c : bytes)
    held_.push(ReadResult::of(static_cast<unsigned char>(c)));
}

std::optional<CursorPosition> TerminalInput::await_cursor_report(int timeout_ms) {
  CursorReportScanner scanner;
  const long long deadline = now_ms() + timeout_ms;
  while (held_.size() < kHeldKeys) {
    const long long left = deadline - now_ms();
    if (left <= 0) break;
    const ReadResult input = input_.read(static_cast<int>(left));
    if (input.kind == ReadResult::Kind::kByte) {
      const CursorReportScanner::Step step = scanner.feed(input.byte);
      hold(step.handed_back);
      if (step.complete) return scanner.position();
      continue;
    }
    // Other signals of ours leave the wait to run its course; the end of the run does not.
    if (input.kind == ReadResult::Kind::kInterrupted && !platform::end_requested()) continue;
    // The bytes of a report cut short come before the end, in the order they arrived.
    hold(scanner.release());
    if (input.kind == ReadResult::Kind::kEnd) held_.push(input);
    return std::nullopt;
  }
  hold(scanner.release());
  return std::nullopt;
}

}  // namespace kestrum::console
