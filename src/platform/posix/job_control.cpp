// The stop signals the run reacts to are kept blocked, at their default action, and seen
// through a descriptor of their own: a stop is taken at the next wait, where the found settings
// go back first and the signal is then let through. It is never sent again from a handler,
// since sending a stop discards a continue that is on its way, and a continue that comes before
// the stop is let through discards the stop, as the system does for any stop and continue.
#include "job_control.h"

#include <signal.h>
#include <sys/signalfd.h>

#include "arrivals.h"
#include "descriptors.h"
#include "library_signals.h"
#include "platform/process.h"
#include "terminal_settings.h"

namespace kestrum::platform::detail {
namespace {

struct JobControl {
  // Continues taken so far.
  volatile sig_atomic_t continues = 0;
  // The stop signals held for the waits, and the descriptor that shows one pending.
  sigset_t stops;
  int stop_fd = -1;
  bool stops_deferred = false;  // not taken at the waits for now
};

JobControl g_jobs;

// Takes the stop signals that are pending while held, without stopping.
void discard_held_stops() {
  const timespec no_wait{};
  while (sigtimedwait(&g_jobs.stops, nullptr, &no_wait) > 0) {
  }
}

bool stop_pending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int number : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    if (sigismember(&g_jobs.stops, number) == 1 && sigismember(&pending, number) == 1) {
      return true;
    }
  }
  return false;
}

// Stops the process as the terminal's job control stops a background process, unless a
// continue has come since `base` were seen; true when one has come by the return.
bool stop_until_continued(int base) {
  // A stop signal of the run's own, as the terminal's job control sends one to a background
  // process; SIGSTOP where the parent left them all ignored.
  if (g_jobs.continues != base) return true;
  for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP}) {
    if (sigismember(&g_jobs.stops, number) != 1) continue;
    send_to_this_thread(number);
    // Held, the stop waits while the run looks again. A shell's fg gives the terminal before it
    // sends its continue, so a continue that came since the look (taken, or discarded by the
    // stop just sent) leaves the run in the foreground: the stop is then thrown away. A later
    // continue discards the held stop itself.
    if (g_jobs.continues != base || terminal_in_foreground()) {
      discard_held_stops();
      return true;
    }
    take_stop();
    return g_jobs.continues != base;
  }
  // SIGSTOP cannot be held: a continue sent at this very moment is lost with it, and a second
  // fg brings the run back.
  send_to_this_thread(SIGSTOP);
  return g_jobs.continues != base;
}

// The terminal is lost to the run: noted as a hang-up, and the end asked for.
void lose_terminal() {
  note(Signal::kHangUp);
  request_end();
}

}  // namespace

void hold_stop_signal(int number) {
  sigaddset(&g_jobs.stops, number);
  sigprocmask(SIG_BLOCK, &g_jobs.stops, nullptr);
  const int fd = signalfd(g_jobs.stop_fd, &g_jobs.stops, SFD_CLOEXEC | SFD_NONBLOCK);
  if (g_jobs.stop_fd < 0 && fd >= 0) g_jobs.stop_fd = off_standard_descriptors(fd);
}

void take_continue() {
  g_jobs.continues = g_jobs.continues + 1;
  note(Signal::kContinue);
}

int stop_fd() {
  return g_jobs.stops_deferred ? -1 : g_jobs.stop_fd;
}

void defer_stops(bool deferred) {
  g_jobs.stops_deferred = deferred;
}

bool stops_unseen() {
  return g_jobs.stop_fd < 0 && sigisemptyset(&g_jobs.stops) == 0;
}

bool take_unseen_stop() {
  return stops_unseen() && !g_jobs.stops_deferred && take_stop();
}

bool take_stop() {
  if (!stop_pending()) return false;
  suspend_run_settings();
  sigset_t held;
  sigprocmask(SIG_UNBLOCK, &g_jobs.stops, &held);  // stops here until a continue
  sigprocmask(SIG_SETMASK, &held, nullptr);
  // Where the stop did not happen (a process group that no shell can continue), the run goes on
  // as after a continue; after one, the continue has noted so already.
  note(Signal::kContinue);
  return true;
}

bool wait_for_foreground() {
  for (;;) {
    const int continues = g_jobs.continues;
    if (end_requested()) return false;
    if (terminal_in_foreground()) return true;
    if (!stop_until_continued(continues)) {
      // No shell can bring the run back (its process group is orphaned): the terminal is lost
      // to it, as by a hang-up.
      lose_terminal();
      return false;
    }
  }
}

}  // namespace kestrum::platform::detail
