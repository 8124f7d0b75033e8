// Signal dispositions: recorded at start-up, partly taken over, and put back on every end.
// Handlers only set flags or restore the terminal's settings; everything else happens at the
// console's test points.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/system.h"
#include "system_handling.h"

namespace kestrum::runtime {
namespace {

// The operating system's interrupt requests: a flag, acted on where the break key is.
constexpr int kInterruptSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
// Signals that end the process by themselves: the terminal's settings go back first, then the
// signal takes its course.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,    SIGILL,  SIGABRT, SIGTRAP,
                                 SIGSYS,  SIGUSR1,   SIGUSR2, SIGALRM, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};
// Every signal whose disposition the program changes, the console's SIGINT among them. SIGPIPE
// is ignored during the run: output to a reader that has gone is dropped, and the run still
// ends with one of its own statuses.
constexpr int kRecordedSignals[] = {SIGINT,  SIGQUIT,   SIGTERM, SIGHUP,  SIGFPE,   SIGTSTP,
                                    SIGCONT, SIGPIPE,   SIGSEGV, SIGBUS,  SIGILL,   SIGABRT,
                                    SIGTRAP, SIGSYS,    SIGUSR1, SIGUSR2, SIGALRM,  SIGXCPU,
                                    SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT};
constexpr std::size_t kRecordedCount = std::size(kRecordedSignals);

template <std::size_t N>
constexpr bool all_recorded(const int (&signals)[N]) {
  for (const int wanted : signals) {
    bool found = false;
    for (const int recorded : kRecordedSignals)
      found = found || recorded == wanted;
    if (!found) return false;
  }
  return true;
}
static_assert(all_recorded(kInterruptSignals) && all_recorded(kFatalSignals),
              "every disposition the program changes is put back at the end");

struct sigaction g_recorded_actions[kRecordedCount];
bool g_recorded = false;

volatile sig_atomic_t g_interrupt = 0;

void on_interrupt(int) {
  g_interrupt = 1;
  wake();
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
  raise_error(Error::kDivisionByZero, location_of(std::source_location::current()));
}

// Leaves the terminal usable while the process is stopped, and takes raw mode back on continue.
void on_stop(int) {
  const int saved_errno = errno;
  detail::suspend_run_settings();
  install_handler(SIGTSTP, SIG_DFL);
  sigset_t stop_only;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  install_handler(SIGTSTP, on_stop);
  detail::resume_run_settings();
  errno = saved_errno;
}

// Also after SIGSTOP, which cannot be caught: the run's settings come back on continue.
void on_continue(int) {
  const int saved_errno = errno;
  detail::resume_run_settings();
  wake();
  errno = saved_errno;
}

}  // namespace

namespace detail {

void record_signal_handling() {
  for (std::size_t i = 0; i < kRecordedCount; ++i) {
    sigaction(kRecordedSignals[i], nullptr, &g_recorded_actions[i]);
  }
  g_recorded = true;
}

void take_over_signals() {
  for (const int signal_number : kInterruptSignals)
    install_handler(signal_number, on_interrupt);
  for (const int signal_number : kFatalSignals)
    install_handler(signal_number, on_fatal);
  struct sigaction divide_fault {};
  divide_fault.sa_sigaction = on_divide_fault;
  sigemptyset(&divide_fault.sa_mask);
  divide_fault.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &divide_fault, nullptr);
  install_handler(SIGPIPE, SIG_IGN);
  install_handler(SIGTSTP, on_stop);
  install_handler(SIGCONT, on_continue);
}

void restore_signal_handling() {
  if (!g_recorded) return;
  for (std::size_t i = 0; i < kRecordedCount; ++i) {
    sigaction(kRecordedSignals[i], &g_recorded_actions[i], nullptr);
  }
}

}  // namespace detail

void install_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal must end a key wait
  sigaction(signal_number, &action, nullptr);
}

void act_on_interrupt() {
  if (g_interrupt != 0) {
    g_interrupt = 0;  // the termination path tests again while it closes the console
    halt(kExitBreak);
  }
}

}  // namespace kestrum::runtime
