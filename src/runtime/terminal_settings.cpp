// The controlling terminal's settings: recorded at start-up, replaced by the console's for the
// run, given back while the process is stopped, and put back on every end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "runtime/system.h"
#include "system_handling.h"

namespace kestrum::runtime {
namespace {

constexpr char kTerminalPath[] = "/dev/tty";

int g_terminal = -1;
termios g_recorded_settings{};
termios g_run_settings{};
volatile sig_atomic_t g_run_settings_active = 0;

void apply_settings(const termios& settings) {
  if (g_terminal >= 0) tcsetattr(g_terminal, TCSANOW, &settings);
}

}  // namespace

namespace detail {

void open_terminal() {
  // A description of our own: non-blocking, so that a write never waits inside write(2), where
  // no end of the run could reach it.
  const int terminal =
      off_standard_descriptors(open(kTerminalPath, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (terminal >= 0 && tcgetattr(terminal, &g_recorded_settings) == 0) {
    g_terminal = terminal;
  } else if (terminal >= 0) {
    close(terminal);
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

const termios& recorded_terminal_settings() {
  return g_recorded_settings;
}

void set_terminal_mode(const termios& mode) {
  g_run_settings = mode;
  g_run_settings_active = 1;
  apply_settings(g_run_settings);
}

}  // namespace kestrum::runtime
