#include "tty_terminal.h"

#include <algorithm>
#include <chrono>

#include "console/core/codes.h"
#include "console/core/key_decoder.h"
#include "platform/process.h"

namespace kestrum::console {
namespace {

// The steady clock of arrival times, as the console reads it.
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

void TtyTerminal::open(BreakKey break_key, bool job_control_keys) {
  break_key_ = break_key;
  input_.open(platform::Stream::kTerminal);
  // Keys typed before the run took the terminal were typed under its normal settings.
  const platform::TypedAhead waiting = platform::enter_raw_mode(
      break_key == BreakKey::kSignal ? std::optional<unsigned char>(kBreakCode) : std::nullopt,
      job_control_keys);
  input_.read_line_feeds_as_enter(waiting.earlier, waiting.normal);
  size_ = kDefaultSize;  // until the terminal reports its own, at the first size()
  erase_key_ = erase_key_of(platform::recorded_erase_character());
}

void TtyTerminal::resume() {
  const platform::TypedAhead waiting = platform::resume_raw_mode();
  input_.read_line_feeds_as_enter(waiting.earlier, waiting.normal);
}

ScreenSize TtyTerminal::size() {
  size_ = screen_size_of(platform::terminal_size(), size_);
  return size_;
}

ReadResult TtyTerminal::read(int timeout_ms) {
  for (;;) {
    if (const std::optional<ReadResult> held = held_.pop()) return as_key_input(*held);
    ReadResult input = input_.read(timeout_ms);
    if (input.kind != ReadResult::Kind::kByte) return input;
    input.arrived_ms = now_ms();
    if (report_.begun()) {
      // The rest of a report that outlasted its wait: swallowed whole whenever it comes.
      if (scan(input)) {
        answering_ = true;
        return ReadResult::of(ReadResult::Kind::kInterrupted);
      }
      continue;
    }
    // A terminal taken not to answer shows that it does by a report among the keys.
    if (!answering_ && observer_.feed(input.byte).complete) answering_ = true;
    return as_key_input(input);
  }
}

ReadResult TtyTerminal::as_key_input(ReadResult input) const {
  if (break_key_ == BreakKey::kCode && input == ReadResult::of(kBreakCode)) {
    return ReadResult::of(ReadResult::Kind::kBreak);
  }
  return input;
}

void TtyTerminal::hold(std::string_view bytes, long long arrived_ms) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // An Esc the scanner took keeps its own arrival, which tells an Esc key from a sequence.
    const long long at =
        i == 0 && bytes[i] == static_cast<char>(kEscCode) ? esc_arrived_ms_ : arrived_ms;
    held_.push(ReadResult::of(static_cast<unsigned char>(bytes[i]), at));
  }
}

bool TtyTerminal::scan(ReadResult input) {
  const CursorReportScanner::Step step = report_.feed(input.byte);
  hold(step.handed_back, input.arrived_ms);
  if (input.byte == kEscCode && !step.complete) esc_arrived_ms_ = input.arrived_ms;
  return step.complete;
}

void TtyTerminal::release_report() {
  hold(report_.release(), now_ms());
}

std::optional<CursorPosition> TtyTerminal::await_cursor_report(int timeout_ms) {
  // After a query in vain the terminal is taken not to answer: what it has sent already is
  // looked at, and nothing more is waited for, so that keys are not held up.
  const long long deadline = now_ms() + (answering_ ? timeout_ms : 0);
  bool begun = report_.begun();
  while (held_.size() < kHeldKeys) {
    const long long left = deadline - now_ms();
    ReadResult input = input_.read(static_cast<int>(std::max(left, 0LL)));
    if (input.kind == ReadResult::Kind::kByte) {
      input.arrived_ms = now_ms();
      if (scan(input)) {
        answering_ = true;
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

void TtyTerminal::discard_input() {
  platform::discard_typed_input();
  held_.clear();
  input_.discard();
  report_ = CursorReportScanner{};
}

}  // namespace kestrum::console
