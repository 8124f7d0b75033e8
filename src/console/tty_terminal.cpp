#include "tty_terminal.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "console/core/codes.h"
#include "console/core/key_decoder.h"

namespace kestrum::console {
namespace {

long long now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::uint8_t dimension(unsigned short reported, std::uint8_t fallback) {
  if (reported == 0) return fallback;
  return static_cast<std::uint8_t>(std::min<unsigned>(reported, kMaxDimension));
}

}  // namespace

termios raw_mode(const termios& recorded, BreakKey break_key) {
  termios mode = recorded;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_lflag |= static_cast<tcflag_t>(ISIG | NOFLSH);
  // Carriage return must arrive as itself (Enter), and Ctrl-S and Ctrl-Q as keys; all eight
  // bits of a UTF-8 character are needed.
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  // The console sends exactly the line ends it means.
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_cc[VINTR] = break_key == BreakKey::kSignal ? kBreakCode : _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

ScreenSize screen_size_of(int fd, ScreenSize fallback) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return fallback;
  return ScreenSize{dimension(size.ws_row, fallback.rows),
                    dimension(size.ws_col, fallback.columns)};
}

unsigned char erase_key_of(const termios& recorded) {
  const unsigned char key = recorded.c_cc[VERASE];
  // A key that the console needs for itself, or none at all, leaves the usual erase key.
  switch (key) {
    case _POSIX_VDISABLE:
    case kCarriageReturn:
    case kLineFeed:
    case kEscCode:
    case kBreakCode:
      return kDefaultEraseKey;
    default:
      return key;
  }
}

void TtyTerminal::open(int fd, BreakKey break_key) {
  fd_ = fd;
  break_key_ = break_key;
  const termios& recorded = runtime::recorded_terminal_settings();
  runtime::set_terminal_mode(raw_mode(recorded, break_key));
  size_ = kDefaultSize;  // until the terminal reports its own, at the first size()
  erase_key_ = erase_key_of(recorded);
  input_.open(fd);
}

ScreenSize TtyTerminal::size() {
  size_ = screen_size_of(fd_, size_);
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
    if (input.kind == ReadResult::Kind::kInterrupted && !runtime::end_requested()) continue;
    // The bytes of a report cut short come before the end, in the order they arrived.
    hold(scanner.release());
    if (input.kind == ReadResult::Kind::kEnd) held_.push(input);
    return std::nullopt;
  }
  hold(scanner.release());
  return std::nullopt;
}

void TtyTerminal::discard_input() {
  ::tcflush(fd_, TCIFLUSH);
  held_.clear();
  input_.discard();
}

}  // namespace kestrum::console
