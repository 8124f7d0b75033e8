// The terminal is the controlling one, or else the terminal that standard input is; there is
// none when standard input is not a terminal, since the keys then come from it. The settings are
// touched only while the run's process group is the terminal's foreground one.
#include "terminal_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "descriptors.h"
#include "raw_mode.h"

namespace kestrum::platform::detail {
namespace {

constexpr char kTerminalPath[] = "/dev/tty";
constexpr char kStandardInputPath[] = "/proc/self/fd/0";
// Non-blocking, in a description of our own, so that a write never waits inside write(2), where
// no end of the run could reach it.
constexpr int kOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// The terminal device, all of its state.
struct Device {
  int fd = -1;
  bool controlling = false;
  pid_t own_group = 0;
  termios found_settings{};
  termios run_settings{};
  std::optional<unsigned char> interrupt_key;
  bool job_control_keys = false;
  bool taken = false;                              // found_settings read in the foreground
  volatile sig_atomic_t run_settings_active = 0;   // raw mode is the run's, until its end
  volatile sig_atomic_t run_settings_applied = 0;  // and in force now
  volatile sig_atomic_t raw_waiting = 0;  // bytes typed under the run's settings, at a stop
  bool output_is_terminal = false;        // standard output, at start
};

Device g_device;

// The found settings back, where the run's are in force and the terminal is the run's to touch.
// Async-signal-safe.
void give_back_settings() {
  if (g_device.run_settings_applied == 0 || !terminal_in_foreground()) return;
  int waiting = 0;
  g_device.raw_waiting = ::ioctl(g_device.fd, FIONREAD, &waiting) == 0 ? waiting : 0;
  tcsetattr(g_device.fd, TCSANOW, &g_device.found_settings);
  g_device.run_settings_applied = 0;
}

// The terminal that standard input is, opened anew where /proc can name it; else descriptor 0
// itself, shared with the parent, which stays blocking.
int open_standard_input_terminal() {
  const int own = open(kStandardInputPath, kOpenFlags);
  if (own >= 0) return own;
  return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

}  // namespace

void open_terminal() {
  g_device.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  // Answers from a file or a pipe: a controlling terminal is left as it is, never opened.
  if (isatty(STDIN_FILENO) != 1) return;
  int terminal = open(kTerminalPath, kOpenFlags);
  bool controlling = true;
  if (terminal < 0) {
    terminal = open_standard_input_terminal();
    controlling = false;
  }
  terminal = off_standard_descriptors(terminal);
  if (terminal >= 0 && tcgetattr(terminal, &g_device.found_settings) == 0) {
    g_device.fd = terminal;
    g_device.controlling = controlling;
    g_device.own_group = getpgrp();
  } else if (terminal >= 0) {
    close(terminal);
  }
}

int terminal_fd() {
  return g_device.fd;
}

bool terminal_is_controlling() {
  return g_device.controlling;
}

bool output_is_terminal() {
  return g_device.output_is_terminal;
}

TerminalSize size_of(int fd) {
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

std::optional<unsigned char> found_erase_character() {
  const unsigned char erase = g_device.found_settings.c_cc[VERASE];
  if (g_device.fd < 0 || erase == _POSIX_VDISABLE) return std::nullopt;
  return erase;
}

void keep_run_settings(std::optional<unsigned char> interrupt_key, bool job_control_keys) {
  g_device.interrupt_key = interrupt_key;
  g_device.job_control_keys = job_control_keys;
  g_device.run_settings_active = 1;
}

bool run_settings_kept() {
  return g_device.run_settings_active != 0;
}

TypedAhead apply_run_settings() {
  const bool already = g_device.run_settings_applied != 0;
  if (!g_device.taken) {
    // Started in the background, the run puts back what the terminal has once it is the run's.
    tcgetattr(g_device.fd, &g_device.found_settings);
    g_device.taken = true;
  }
  g_device.run_settings =
      raw_mode(g_device.found_settings, g_device.interrupt_key, g_device.job_control_keys);
  // A fatal signal's handler that sees the flag puts the found settings back.
  std::atomic_signal_fence(std::memory_order_release);
  g_device.run_settings_applied = 1;
  tcsetattr(g_device.fd, TCSANOW, &g_device.run_settings);
  const auto earlier = static_cast<std::size_t>(g_device.raw_waiting);
  g_device.raw_waiting = 0;
  int waiting = 0;
  if (already || ::ioctl(g_device.fd, FIONREAD, &waiting) != 0) return {0, 0};
  const auto all = static_cast<std::size_t>(waiting < 0 ? 0 : waiting);
  return all > earlier ? TypedAhead{earlier, all - earlier} : TypedAhead{all, 0};
}

void restore_terminal_settings() {
  g_device.run_settings_active = 0;  // a later continue must not bring raw mode back
  give_back_settings();
}

void suspend_run_settings() {
  give_back_settings();
}

bool terminal_in_foreground() {
  if (g_device.fd < 0 || !g_device.controlling) return true;
  const pid_t group = tcgetpgrp(g_device.fd);
  return group < 0 || group == g_device.own_group;
}

void discard_terminal_input() {
  // From the background the keys are another job's.
  if (g_device.fd >= 0 && terminal_in_foreground()) ::tcflush(g_device.fd, TCIFLUSH);
}

}  // namespace kestrum::platform::detail
