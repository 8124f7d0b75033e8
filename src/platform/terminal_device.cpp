// The terminal's settings: recorded at start-up, replaced by the run's raw mode, given back
// while the process is stopped, and put back on every end. The terminal is the controlling one,
// or else the terminal that standard input is.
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

int g_terminal = -1;
TerminalKind g_kind = TerminalKind::kNone;
termios g_found_settings{};
termios g_run_settings{};
volatile sig_atomic_t g_run_settings_active = 0;

void apply_settings(const termios& settings) {
  if (g_terminal >= 0) tcsetattr(g_terminal, TCSANOW, &settings);
}

// The terminal that standard input is, opened anew where /proc can name it; else descriptor 0
// itself, shared with the parent, which stays blocking.
int open_standard_input_terminal() {
  if (!isatty(STDIN_FILENO)) return -1;
  const int own = open(kStandardInputPath, kOpenFlags);
  if (own >= 0) return own;
  return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

}  // namespace

namespace detail {

void open_terminal() {
  int terminal = open(kTerminalPath, kOpenFlags);
  TerminalKind kind = TerminalKind::kControlling;
  if (terminal < 0) {
    terminal = open_standard_input_terminal();
    kind = TerminalKind::kStandardInput;
  }
  terminal = off_standard_descriptors(terminal);
  if (terminal >= 0 && tcgetattr(terminal, &g_found_settings) == 0) {
    g_terminal = terminal;
    g_kind = kind;
  } else if (terminal >= 0) {
    close(terminal);
  }
}

int terminal_fd() {
  return g_terminal;
}

TerminalSize size_of(int fd) {
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

void restore_terminal_settings() {
  g_run_settings_active = 0;  // a later SIGCONT must not bring raw mode back
  apply_settings(g_found_settings);
}

void suspend_run_settings() {
  apply_settings(g_found_settings);
}

void resume_run_settings() {
  if (g_run_settings_active) apply_settings(g_run_settings);
}

}  // namespace detail

TerminalKind terminal_kind() {
  return g_kind;
}

TerminalSize terminal_size() {
  return detail::size_of(g_terminal);
}

std::optional<unsigned char> recorded_erase_character() {
  const unsigned char erase = g_found_settings.c_cc[VERASE];
  if (g_terminal < 0 || erase == _POSIX_VDISABLE) return std::nullopt;
  return erase;
}

void enter_raw_mode(std::optional<unsigned char> interrupt_key) {
  if (g_terminal < 0) return;
  detail::guard_terminal_against_fatal_signals();
  g_run_settings = detail::raw_mode(g_found_settings, interrupt_key);
  // A continue's handler that sees the flag must see the settings whole.
  std::atomic_signal_fence(std::memory_order_release);
  g_run_settings_active = 1;
  apply_settings(g_run_settings);
}

void discard_typed_input() {
  if (g_terminal >= 0) ::tcflush(g_terminal, TCIFLUSH);
}

}  // namespace kestrum::platform
