// The terminal is the controlling one, or else the terminal that standard input is; there is
// none when standard input is not a terminal, since the keys then come from it. The settings are
// touched only while the run's process group is the terminal's foreground one.
#include "terminal_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
// The most the terminal's input queue holds (the line discipline's buffer).
constexpr std::size_t kInputQueueSize = 4096;

// The terminal device, all of its state.
struct Device {
  int fd = -1;
  bool controlling = false;
  pid_t own_group = 0;
  termios found_settings{};
  termios run_settings{};
  // The run's settings as the terminal reported them once applied, where it took them its own
  // way; valid while the flag is set (a handler may look while they are copied).
  termios run_settings_taken{};
  volatile sig_atomic_t run_settings_taken_valid = 0;
  std::optional<unsigned char> interrupt_key;
  bool job_control_keys = false;
  bool taken = false;                              // found_settings read in the foreground
  volatile sig_atomic_t run_settings_active = 0;   // raw mode is the run's, until its end
  volatile sig_atomic_t run_settings_applied = 0;  // and in force now
  // Keys typed for the run and still unread when a stop gives the terminal back: taken in
  // first, so that the next reader (a shell) never gets them, and handed out before anything
  // else once the run's settings are back.
  unsigned char taken_in[kInputQueueSize] = {};
  std::size_t taken_in_count = 0;
  std::size_t taken_in_given = 0;
  bool output_is_terminal = false;  // standard output, at start
};

Device g_device;

// Takes in the bytes waiting in the terminal's input queue, as many as it says can be read
// without a wait (a shared descriptor may be blocking). Async-signal-safe.
void take_in_waiting() {
  int waiting = 0;
  if (::ioctl(g_device.fd, FIONREAD, &waiting) != 0 || waiting <= 0) return;
  if (g_device.taken_in_given == g_device.taken_in_count) {
    g_device.taken_in_given = g_device.taken_in_count = 0;
  }
  const std::size_t room = sizeof g_device.taken_in - g_device.taken_in_count;
  const std::size_t wanted = std::min(static_cast<std::size_t>(waiting), room);
  if (wanted == 0) return;
  const ssize_t got = ::read(g_device.fd, g_device.taken_in + g_device.taken_in_count, wanted);
  if (got > 0) g_device.taken_in_count += static_cast<std::size_t>(got);
}

// Whether two settings agree in the fields a program sets. Async-signal-safe.
bool same_settings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_lflag != b.c_lflag) return false;
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// Whether the terminal still has the run's settings: where another program has put its own
// meanwhile (one that ran beside this one puts its own back as it ends), they are not ours to
// replace. Async-signal-safe.
bool run_settings_still_in_force() {
  termios now{};
  if (tcgetattr(g_device.fd, &now) != 0) return false;
  return same_settings(now, g_device.run_settings) ||
         (g_device.run_settings_taken_valid != 0 &&
          same_settings(now, g_device.run_settings_taken));
}

// The found settings back, where the run's are in force and the terminal is the run's to touch;
// with `take_in`, the keys typed for the run taken in first (and those that came while the
// settings changed). Async-signal-safe.
void give_back_settings(bool take_in) {
  if (g_device.run_settings_applied == 0 || !terminal_in_foreground()) return;
  if (take_in) take_in_waiting();
  if (run_settings_still_in_force()) tcsetattr(g_device.fd, TCSANOW, &g_device.found_settings);
  if (take_in) take_in_waiting();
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
  if (terminal < 0) {
    // No descriptor left to open (the limit on open files): standard input itself, which is the
    // terminal, and the controlling one where it is its session's.
    terminal = STDIN_FILENO;
    controlling = tcgetsid(STDIN_FILENO) == getsid(0);
  }
  if (terminal >= 0 && tcgetattr(terminal, &g_device.found_settings) == 0) {
    g_device.fd = terminal;
    g_device.controlling = controlling;
    g_device.own_group = getpgrp();
  } else if (terminal > STDERR_FILENO) {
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

bool found_line_feed_returns() {
  constexpr tcflag_t kBoth = OPOST | ONLCR;
  return g_device.fd >= 0 && (g_device.found_settings.c_oflag & kBoth) == kBoth;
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
  // As the terminal took them, for telling later whether they are still the run's.
  g_device.run_settings_taken_valid = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (tcgetattr(g_device.fd, &g_device.run_settings_taken) == 0) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_device.run_settings_taken_valid = 1;
  }
  int waiting = 0;
  if (already || ::ioctl(g_device.fd, FIONREAD, &waiting) != 0) return {0, 0};
  // The keys taken in at the stop come first; what the queue holds came under the found ones.
  return {g_device.taken_in_count - g_device.taken_in_given,
          static_cast<std::size_t>(waiting < 0 ? 0 : waiting)};
}

void restore_terminal_settings() {
  g_device.run_settings_active = 0;  // a later continue must not bring raw mode back
  give_back_settings(false);
}

void suspend_run_settings() {
  give_back_settings(true);
}

std::size_t hand_out_taken_in(std::span<unsigned char> into) {
  std::size_t count = 0;
  while (count < into.size() && g_device.taken_in_given < g_device.taken_in_count)
    into[count++] = g_device.taken_in[g_device.taken_in_given++];
  return count;
}

bool terminal_in_foreground() {
  if (g_device.fd < 0 || !g_device.controlling) return true;
  const pid_t group = tcgetpgrp(g_device.fd);
  return group < 0 || group == g_device.own_group;
}

void discard_terminal_input() {
  // From the background the keys are another job's.
  if (g_device.fd >= 0 && terminal_in_foreground()) ::tcflush(g_device.fd, TCIFLUSH);
  g_device.taken_in_given = g_device.taken_in_count = 0;
}

}  // namespace kestrum::platform::detail
