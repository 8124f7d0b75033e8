// The terminal's settings: recorded at start-up, replaced by the console's for the run, given
// back while the process is stopped, and put back on every end. The terminal is the controlling
// one, or else the terminal that standard input is.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "runtime/system.h"
#include "system_handling.h"

namespace kestrum::runtime {
namespace {

constexpr char kTerminalPath[] = "/dev/tty";
constexpr char kStandardInputPath[] = "/proc/self/fd/0";
// Non-blocking, in a description of our own, so that a write never waits inside write(2), where
// no end of the run could reach it.
constexpr int kOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

int g_terminal = -1;
bool g_controlling = false;
termios g_recorded_settings{};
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
  g_controlling = terminal >= 0;
  if (terminal < 0) terminal = open_standard_input_terminal();
  terminal = off_standard_descriptors(terminal);
  if (terminal >= 0 && tcgetattr(terminal, &g_recorded_settings) == 0) {
    g_terminal = terminal;
  } else {
    if (terminal >= 0) close(terminal);
    g_controlling = false;
  }
}

void restore_terminal_settings() {
  g_run_settings_active = 0;  // a later SIGCONT must not bring raw mode back
  apply_settings(g_recorded_settings);
}

void suspend_run_settings() {
  apply_settings(g_recorded_settings);
}

void resume_run_settings() {
  if (g_run_settings_active) apply_settings(g_run_settings);
}

}  // namespace detail

int terminal_fd() {
  return g_terminal;
}

bool terminal_is_controlling() {
  return g_controlling;
}

const termios& recorded_terminal_settings() {
  return g_recorded_settings;
}

void set_terminal_mode(const termios& mode) {
  g_run_settings = mode;
  // A continue's handler that sees the flag must see the settings whole.
  std::atomic_signal_fence(std::memory_order_release);
  g_run_settings_active = 1;
  apply_settings(g_run_settings);
}

}  // namespace kestrum::runtime
