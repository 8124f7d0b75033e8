#include "tty_terminal.h"

#include <algorithm>
#include <chrono>

#include "console/core/codes.h"
#include "console/core/key_decoder.h"
#include "platform/process.h"

namespace kestrum::console {
namespace {

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint8_t dimension(std::uint16_t reported, std::uint8_t fallback) {
  if (reported == 0) return fallback;
  return static_cast<std::uint8_t>(std::min<unsigned>(reported, kMaxDimension));
}

}  // namespace

ScreenSize screen_size_of(platform::TerminalSize reported, ScreenSize fallback) {
  return ScreenSize{dimension(reported.rows, fallback.rows),
                    dimension(reported.columns, fallback.columns)};
}

unsigned char erase_key_of(std::optional<unsigned char> found) {
  // A key that the console needs for itself, or none at all, leaves the usual erase key.
  if (!found) return kDefaultEraseKey;
  const unsigned char key = *found;
  switch (key) {
    case kCarriageReturn:
    case kLineFeed:
    case kEscCode:
    case kBreakCode:
      return kDefaultEraseKey;
    default:
      return key;
  }
}

void TtyTerminal::open(BreakKey break_key) {
  break_key_ = break_key;
  platform::enter_raw_mode(break_key == BreakKey::kSignal ? std::optional<unsigned char>(kBreakCode)
                                                          : std::nullopt);
  size_ = kDefaultSize;  // until the terminal reports its own, at the first size()
  erase_key_ = erase_key_of(platform::recorded_erase_character());
  input_.open(platform::Stream::kTerminal);
}

ScreenSize TtyTerminal::size() {
  size_ = screen_size_of(platform::terminal_size(), size_);
  return size_;
}

ReadResult TtyTerminal::read(int timeout_ms) {
  const std::optional<ReadResult> held = held_.pop();
  const ReadResult input = held ? *held : input_.read(timeout_ms);
  if (break_key_ == BreakKey::kCode && input == ReadResult::of(kBreakCode)) {
    return ReadResult::of(ReadResult::Kind::kBreak);
  }
  return input;
}

void TtyTerminal::hold(std::string_view bytes) {
  for (const char c : bytes)
    held_.push(ReadResult::of(static_cast<unsigned char>(c)));
}

std::optional<CursorPosition> TtyTerminal::await_cursor_report(int timeout_ms) {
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

void TtyTerminal::discard_input() {
  platform::discard_typed_input();
  held_.clear();
  input_.discard();
}

}  // namespace kestrum::console
