#include "tty_terminal.h"

#include <algorithm>

#include "console/core/codes.h"
#include "console/core/key_decoder.h"
#include "runtime/standard_streams.h"

namespace kestrum::console {
namespace {

std::uint8_t dimension(std::uint16_t reported, std::uint8_t fallback) {
  if (reported == 0) return fallback;
  return static_cast<std::uint8_t>(std::min<unsigned>(reported, kMaxDimension));
}

// The index control: down one row in the same column, scrolling on the bottom row, as the
// console's own line feed does.
constexpr std::string_view kIndex =
    "\x1b"
    "D";

}  // namespace

std::string_view for_returning_line_feeds(std::string_view bytes, char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes.size() && n + kIndex.size() <= 2 * kLongestWrite; ++i) {
    const char c = bytes[i];
    if (c == static_cast<char>(kCarriageReturn) && i + 1 < bytes.size() &&
        bytes[i + 1] == static_cast<char>(kLineFeed)) {
      continue;  // the terminal sends it with the line feed
    }
    if (c == static_cast<char>(kLineFeed) &&
        (i == 0 || bytes[i - 1] != static_cast<char>(kCarriageReturn))) {
      for (const char k : kIndex)
        out[n++] = k;
      continue;
    }
    out[n++] = c;
  }
  return {out, n};
}

platform::WriteResult TtyTerminal::write(std::string_view bytes) {
  if (line_feed_returns_ && bytes.size() <= kLongestWrite) {
    bytes = for_returning_line_feeds(bytes, translated_);
  }
  const platform::WriteResult result = platform::write_fully(platform::Stream::kTerminal, bytes);
  // A terminal that cannot be written for good is named as standard output is, once: the
  // console sends it nothing more.
  if (result.outcome == platform::WriteOutcome::kFailed)
    runtime::name_write_failure(platform::Stream::kTerminal, result.error);
  return result;
}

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
  const platform::TerminalCapabilities capabilities = platform::terminal_capabilities();
  erase_key_ = erase_key_of(capabilities.erase_key);
  line_feed_returns_ = capabilities.line_feed_returns;
}

void TtyTerminal::resume() {
  const platform::TypedAhead waiting = platform::resume_raw_mode();
  input_.read_line_feeds_as_enter(waiting.earlier, waiting.normal);
  // The settings may have been read again from the terminal while the run was stopped.
  line_feed_returns_ = platform::terminal_capabilities().line_feed_returns;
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

void TtyTerminal::report_early_end() {
  // A hang-up needs no word; a read that failed otherwise is named.
  runtime::name_read_failure(platform::Stream::kTerminal, input_.failure());
}

void TtyTerminal::discard_input() {
  platform::discard_typed_input();
  input_.discard();
}

}  // namespace kestrum::console
