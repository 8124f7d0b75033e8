// Signal dispositions: recorded at start-up for every signal the system has, taken over where
// the program needs them, and put back on every end. A signal ignored at start stays ignored.
// Handlers only set flags or restore the terminal's settings; everything else happens at the
// console's test points.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "error_locations.h"
#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/system.h"
#include "system_handling.h"

namespace kestrum::runtime {
namespace {

// What the program does with a signal.
enum class Role : std::uint8_t {
  kFatal,        // ends the process by default: the terminal's settings go back first
  kInterrupt,    // an interrupt request: a halt with kExitBreak where the console tests
  kDivideFault,  // run-time error 200 when the processor raises it
  kPipe,         // from a write: that write fails and says so
  kStop,         // the terminal is the user's while the process is stopped
  kContinue,     // raw mode back, and the console shows its row again
  kConsole,      // installed by the console itself: the break key, a resized window
  kLeftAlone,    // ignored or stopping by default, or beyond any handler
};

// Every signal not named here ends a process by default, the real-time ones and SIGIO among them.
constexpr Role role_of(int signal_number) {
  switch (signal_number) {
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:
      return Role::kInterrupt;
    case SIGFPE:
      return Role::kDivideFault;
    case SIGPIPE:
      return Role::kPipe;
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return Role::kStop;
    case SIGCONT:
      return Role::kContinue;
    case SIGINT:
    case SIGWINCH:
      return Role::kConsole;
    case SIGCHLD:
    case SIGURG:
    case SIGKILL:
    case SIGSTOP:
      return Role::kLeftAlone;
    default:
      return Role::kFatal;
  }
}

struct Disposition {
  struct sigaction recorded;
  bool known;    // recorded at start-up (the C library keeps a few signals to itself)
  bool changed;  // taken over since, so put back at the end
};

// By signal number; SIGRTMAX is below NSIG.
Disposition g_dispositions[NSIG];
sigset_t g_recorded_mask;  // the signals blocked at start
bool g_recorded = false;

volatile sig_atomic_t g_interrupt = 0;
bool g_interrupt_acted = false;
volatile sig_atomic_t g_end_requested = 0;
volatile sig_atomic_t g_continued = 0;

// Installs `action` unless the signal was ignored at start; false when it was not installed.
bool install(int signal_number, const struct sigaction& action) {
  if (signal_number <= 0 || signal_number >= NSIG) return false;
  Disposition& disposition = g_dispositions[signal_number];
  if (g_recorded && (!disposition.known || disposition.recorded.sa_handler == SIG_IGN)) {
    return false;
  }
  if (sigaction(signal_number, &action, nullptr) != 0) return false;
  disposition.changed = true;
  return true;
}

// Sent by a process (ours never sends it), not raised by the system for what we did.
bool sent_by_another_process(const siginfo_t* info) {
  return info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
}

void on_interrupt(int) {
  g_interrupt = 1;
  request_end();
}

void on_fatal(int signal_number) {
  detail::restore_system_handling();
  raise(signal_number);  // with the recorded disposition back in force
}

// A processor divide fault: no division of this program can raise one, so it has a single
// location of its own. The same signal sent by a process is no fault of ours and ends the run
// as it would have without us.
void on_divide_fault(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code <= 0) {
    on_fatal(signal_number);
    return;
  }
  raise_error(Error::kDivisionByZero, error_locations::kDivideFault);
}

// A write to a reader that has gone fails with EPIPE, which the writer acts on; the same signal
// sent by another process ends the run as it would have without us.
void on_pipe(int signal_number, siginfo_t* info, void*) {
  if (sent_by_another_process(info)) on_fatal(signal_number);
}

// Leaves the terminal usable while the process is stopped, and takes raw mode back on continue.
// A stop from the terminal's job control (SIGTTIN, SIGTTOU) is a stop like SIGTSTP.
void on_stop(int signal_number) {
  const int saved_errno = errno;
  detail::suspend_run_settings();
  install_handler(signal_number, SIG_DFL);
  sigset_t stop_only;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, signal_number);
  sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
  raise(signal_number);  // stops here until SIGCONT
  install_handler(signal_number, on_stop);
  detail::resume_run_settings();
  errno = saved_errno;
}

// Also after SIGSTOP, which cannot be caught: the run's settings come back on continue.
void on_continue(int) {
  const int saved_errno = errno;
  detail::resume_run_settings();
  g_continued = 1;
  wake();
  errno = saved_errno;
}

struct sigaction handler_action(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal must end a key wait
  return action;
}

struct sigaction info_action(void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  return action;
}

// The signals the run acts on: blocked by the parent they would leave the break key, the
// interrupt requests, a resize or a continue without effect, so the run takes them in.
constexpr bool acted_on(Role role) {
  return role == Role::kInterrupt || role == Role::kStop || role == Role::kContinue ||
         role == Role::kConsole;
}

// What start-up installs for a signal of each role; nothing for the console's own (installed
// by the console) and for those left alone.
std::optional<struct sigaction> action_for(Role role) {
  switch (role) {
    case Role::kFatal:
      return handler_action(on_fatal);
    case Role::kInterrupt:
      return handler_action(on_interrupt);
    case Role::kDivideFault:
      return info_action(on_divide_fault);
    case Role::kPipe:
      return info_action(on_pipe);
    case Role::kStop:
      return handler_action(on_stop);
    case Role::kContinue:
      return handler_action(on_continue);
    case Role::kConsole:
    case Role::kLeftAlone:
      break;
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

void take_over_signals() {
  // Each disposition is read and replaced in one call, with every signal held off meanwhile: an
  // ignored one that comes then stays pending, and putting SIG_IGN back discards it.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  sigset_t run_mask = previous;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    Disposition& disposition = g_dispositions[signal_number];
    const Role role = role_of(signal_number);
    if (acted_on(role)) sigdelset(&run_mask, signal_number);
    const std::optional<struct sigaction> action = action_for(role);
    if (!action) {
      // The console's own are recorded for it; the rest are never changed.
      disposition.known =
          role == Role::kConsole && sigaction(signal_number, nullptr, &disposition.recorded) == 0;
      continue;
    }
    disposition.known = sigaction(signal_number, &*action, &disposition.recorded) == 0;
    disposition.changed = disposition.known;
    if (disposition.known && disposition.recorded.sa_handler == SIG_IGN) {
      sigaction(signal_number, &disposition.recorded, nullptr);  // ignored at start: stays so
      disposition.changed = false;
    }
  }
  g_recorded_mask = previous;
  g_recorded = true;
  sigprocmask(SIG_SETMASK, &run_mask, nullptr);
}

void restore_signal_handling() {
  if (!g_recorded) return;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    const Disposition& disposition = g_dispositions[signal_number];
    if (disposition.known && disposition.changed) {
      sigaction(signal_number, &disposition.recorded, nullptr);
    }
  }
  // What was blocked at start is blocked again. Nothing is unblocked: a SIGPIPE held off while
  // the error line is written must not be delivered now that its default is back.
  sigprocmask(SIG_BLOCK, &g_recorded_mask, nullptr);
}

}  // namespace detail

bool install_handler(int signal_number, void (*handler)(int)) {
  return install(signal_number, handler_action(handler));
}

void request_end() {
  g_end_requested = 1;
  wake();
}

bool end_requested() {
  return g_end_requested != 0;
}

bool take_continue() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}

void act_on_interrupt() {
  // Once: the termination path tests again while it closes the console.
  if (g_interrupt != 0 && !g_interrupt_acted) {
    g_interrupt_acted = true;
    halt(kExitBreak);
  }
}

}  // namespace kestrum::runtime
