// The terminal's settings: recorded at start-up, replaced by the run's raw mode, given back
// while the process is stopped, and put back on every end. The terminal is the controlling one,
// or else the terminal that standard input is; there is none when standard input is not a
// terminal, since the keys then come from it.
#include "platform/terminal_device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "descriptors.h"
#include "raw_mode.h"
#include "signal_state.h"
#include "terminal_state.h"

namespace kestrum::platform {
namespace {

constexpr char kTerminalPath[] = "/dev/tty";
constexpr char kStandardInputPath[] = "/proc/self/fd/0";
// Non-blocking, in a description of our own, so that a write never waits inside write(2), where
// no end of the run could reach it.
constexpr int kOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// The terminal device, all of its state.
struct Device {
  int fd = -1;
  TerminalKind kind = TerminalKind::kNone;
  termios found_settings{};
  termios run_settings{};
  volatile sig_atomic_t run_settings_active = 0;
  bool output_is_terminal = false;  // standard output, at start
};

Device g_device;

void apply_settings(const termios& settings) {
  if (g_device.fd >= 0) tcsetattr(g_device.fd, TCSANOW, &settings);
}

// The terminal that standard input is, opened anew where /proc can name it; else descriptor 0
// itself, shared with the parent, which stays blocking.
int open_standard_input_terminal() {
  const int own = open(kStandardInputPath, kOpenFlags);
  if (own >= 0) return own;
  return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

}  // namespace

namespace detail {

void open_terminal() {
  g_device.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  // Answers from a file or a pipe: a controlling terminal is left as it is, never opened.
  if (isatty(STDIN_FILENO) != 1) return;
  int terminal = open(kTerminalPath, kOpenFlags);
  TerminalKind kind = TerminalKind::kControlling;
  if (terminal < 0) {
    terminal = open_standard_input_terminal();
    kind = TerminalKind::kStandardInput;
  }
  terminal = off_standard_descriptors(terminal);
  if (terminal >= 0 && tcgetattr(terminal, &g_device.found_settings) == 0) {
    g_device.fd = terminal;
    g_device.kind = kind;
  } else if (terminal >= 0) {
    close(terminal);
  }
}

int terminal_fd() {
  return g_device.fd;
}

TerminalSize size_of(int fd) {
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

void restore_terminal_settings() {
  g_device.run_settings_active = 0;  // a later SIGCONT must not bring raw mode back
  apply_settings(g_device.found_settings);
}

void suspend_run_settings() {
  apply_settings(g_device.found_settings);
}

void resume_run_settings() {
  if (g_device.run_settings_active) apply_settings(g_device.run_settings);
}

}  // namespace detail

TerminalKind terminal_kind() {
  return g_device.kind;
}

bool standard_output_is_terminal() {
  return g_device.output_is_terminal;
}

TerminalSize terminal_size() {
  return detail::size_of(g_device.fd);
}

std::optional<unsigned char> recorded_erase_character() {
  const unsigned char erase = g_device.found_settings.c_cc[VERASE];
  if (g_device.fd < 0 || erase == _POSIX_VDISABLE) return std::nullopt;
  return erase;
}

void enter_raw_mode(std::optional<unsigned char> interrupt_key) {
  if (g_device.fd < 0) return;
  detail::guard_terminal_against_fatal_signals();
  g_device.run_settings = detail::raw_mode(g_device.found_settings, interrupt_key);
  // A continue's handler that sees the flag must see the settings whole.
  std::atomic_signal_fence(std::memory_order_release);
  g_device.run_settings_active = 1;
  apply_settings(g_device.run_settings);
}

void discard_typed_input() {
  if (g_device.fd >= 0) ::tcflush(g_device.fd, TCIFLUSH);
}

}  // namespace kestrum::platform
