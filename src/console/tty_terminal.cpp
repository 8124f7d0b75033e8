#include "tty_terminal.h"

#include <algorithm>

#include "console/core/codes.h"
#include "console/core/key_decoder.h"

namespace kestrum::console {
namespace {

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

void TtyTerminal::open(BreakKey break_key, bool job_control_keys, bool answers_cursor_query) {
  break_key_ = break_key;
  answers_cursor_query_ = answers_cursor_query;
  input_.open();
  // Keys typed before the run took the terminal were typed under its normal settings.
  const platform::TypedAhead waiting = platform::enter_raw_mode(
      break_key == BreakKey::kSignal ? std::optional<unsigned char>(kBreakCode) : std::nullopt,
      job_control_keys);
  input_.read_line_feeds_as_enter(waiting.earlier, waiting.normal);
  size_ = kDefaultSize;  // until the terminal reports its own, at the first size()
  erase_key_ = erase_key_of(platform::terminal_capabilities().erase_key);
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
  const ReadResult input = input_.read(timeout_ms);
  if (break_key_ == BreakKey::kCode && input == ReadResult::of(kBreakCode)) {
    return ReadResult::of(ReadResult::Kind::kBreak);
  }
  return input;
}

void TtyTerminal::discard_input() {
  platform::discard_typed_input();
  input_.discard();
}

}  // namespace kestrum::console
