#include "tty_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "console/core/codes.h"
#include "console/core/key_decoder.h"

namespace kestrum::console {
namespace {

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

ScreenSize screen_size_of(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return kDefaultSize;
  return ScreenSize{dimension(size.ws_row, kDefaultSize.rows),
                    dimension(size.ws_col, kDefaultSize.columns)};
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
  size_ = screen_size_of(fd);
  erase_key_ = erase_key_of(recorded);
  input_.open(fd);
}

ReadResult TtyTerminal::read(int timeout_ms) {
  const ReadResult input = input_.read(timeout_ms);
  if (break_key_ == BreakKey::kCode && input == ReadResult::of(kBreakCode)) {
    return ReadResult::of(ReadResult::Kind::kBreak);
  }
  return input;
}

void TtyTerminal::discard_input() {
  ::tcflush(fd_, TCIFLUSH);
  input_.discard();
}

}  // namespace kestrum::console
