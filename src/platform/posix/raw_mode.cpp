#include "raw_mode.h"

#include <unistd.h>

namespace kestrum::platform::detail {

termios raw_mode(const termios& found, std::optional<unsigned char> interrupt_key,
                 bool job_control_keys) {
  termios mode = found;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_lflag |= static_cast<tcflag_t>(ISIG | NOFLSH);
  // Carriage return must arrive as itself (Enter), and Ctrl-S and Ctrl-Q as keys; all eight
  // bits of a UTF-8 character are needed.
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  // A line feed written goes on starting a row if it did (ONLCR), so that other writers' lines
  // (a message on standard error, `kestrum | tee log`) start at the start of a row; every other
  // output translation is off, so that the rest of what is written goes out as it is.
  mode.c_oflag &= static_cast<tcflag_t>(OPOST | ONLCR);
  mode.c_cc[VINTR] = interrupt_key.value_or(_POSIX_VDISABLE);
  if (!job_control_keys) {
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace kestrum::platform::detail
