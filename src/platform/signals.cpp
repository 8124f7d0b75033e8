// Signal dispositions: taken over one by one as the modules ask, each recorded as it is
// replaced, so that a signal ignored at start stays ignored and one that ends the process
// meets its own disposition again; the stop signals are held for the waits instead. Nothing is put
// back at the end: dispositions and the blocked set end with the process.
#include "platform/signals.h"

#include <errno.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "descriptors.h"
#include "library_signals.h"
#include "platform/process.h"
#include "signal_state.h"
#include "terminal_state.h"
#include "wake.h"

namespace kestrum::platform {
namespace {

constexpr int kNumbers[kSignalCount] = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT, SIGTSTP, SIGTTIN,
                                        SIGTTOU, SIGCONT, SIGWINCH, SIGFPE,  SIGPIPE, SIGXFSZ};

constexpr int number_of(Signal signal) {
  return kNumbers[static_cast<unsigned>(signal)];
}

// The signal of a number, where it is one of ours.
bool signal_of(int number, Signal& signal) {
  for (unsigned i = 0; i < kSignalCount; ++i) {
    if (kNumbers[i] == number) {
      signal = static_cast<Signal>(i);
      return true;
    }
  }
  return false;
}

enum class Use : std::uint8_t {
  kReaction,  // one of Reaction
  kHandler,   // a handler of the caller's
  kFatal,     // ends the process by default: the terminal's settings go back first
};

enum State : sig_atomic_t {
  kUntouched,
  kTakingOver,  // being installed: the found disposition is not known yet
  kCaught,
  kIgnored,  // ignored at start, and left so
};

struct Slot {
  struct sigaction found;  // the disposition at start
  Use use;
  Reaction reaction;
  Handler handler;
  volatile sig_atomic_t state;
  volatile sig_atomic_t early;  // came while being installed, acted on once that is done
};

// The platform's signal state, all of it: the one place where the signals that came are noted.
struct Signals {
  Slot slots[NSIG];  // by signal number; SIGRTMAX is below NSIG
  std::atomic<SignalSet> arrived{0};
  sigset_t to_unblock;
  volatile sig_atomic_t unblock_due = 0;
  // Continues taken so far.
  volatile sig_atomic_t continues = 0;
  // The stop signals held for the waits, and the descriptor that shows one pending.
  sigset_t stops;
  int stop_fd = -1;
  bool stops_deferred = false;  // not taken at the waits for now
};

Signals g_signals;

static_assert(std::atomic<SignalSet>::is_always_lock_free, "taken in signal context");

void note(Signal signal) {
  g_signals.arrived.fetch_or(bit(signal));
  detail::wake();
}

void set_mask(int how, int a, int b = 0) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, a);
  if (b != 0) sigaddset(&set, b);
  sigprocmask(how, &set, nullptr);
}

// To this thread, without the C library's raise(), which blocks every signal around its call:
// a continue that came meanwhile would stay pending, for the stop sent to discard it.
void send_to_self(int number) {
  syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), number);
}

void take_continue() {
  g_signals.continues = g_signals.continues + 1;
  note(Signal::kContinue);
}

// The stop signals the run reacts to are kept blocked, at their default action, and seen
// through a descriptor of their own: a stop is taken at the next wait, where the found settings
// go back first and the signal is then let through. It is never sent again from a handler,
// since sending a stop discards a continue that is on its way, and a continue that comes before
// the stop is let through discards the stop, as the system does for any stop and continue.
void hold_stop_signal(int number) {
  sigaddset(&g_signals.stops, number);
  sigprocmask(SIG_BLOCK, &g_signals.stops, nullptr);
  const int fd = signalfd(g_signals.stop_fd, &g_signals.stops, SFD_CLOEXEC | SFD_NONBLOCK);
  if (g_signals.stop_fd < 0 && fd >= 0) g_signals.stop_fd = detail::off_standard_descriptors(fd);
}

// Takes the stop signals that are pending while held, without stopping.
void discard_held_stops() {
  const timespec no_wait{};
  while (sigtimedwait(&g_signals.stops, nullptr, &no_wait) > 0) {
  }
}

bool stop_pending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int number : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    if (sigismember(&g_signals.stops, number) == 1 && sigismember(&pending, number) == 1) {
      return true;
    }
  }
  return false;
}

void end_by(int number) {
  put_back();
  if (detail::is_library_signal(number)) {
    detail::end_by_library_signal(number);
    return;
  }
  sigaction(number, &g_signals.slots[number].found, nullptr);
  raise(number);  // with the found disposition back in force, once the handler returns
}

Origin origin_of(const siginfo_t* info) {
  if (info == nullptr || info->si_code > 0) return Origin::kSystem;
  return info->si_pid == getpid() ? Origin::kThisProcess : Origin::kOtherProcess;
}

void react(int number, Origin origin) {
  Slot& slot = g_signals.slots[number];
  Signal signal{};
  if (slot.use == Use::kFatal || !signal_of(number, signal)) {
    end_by(number);
    return;
  }
  if (slot.use == Use::kHandler) {
    slot.handler(signal, origin);
    return;
  }
  switch (slot.reaction) {
    case Reaction::kNote:
      note(signal);
      break;
    case Reaction::kEndRun:
      note(signal);
      request_end();
      break;
    case Reaction::kStop:
      break;  // held, never caught
    case Reaction::kResume:
      take_continue();
      break;
  }
}

void dispatch(int number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (number > 0 && number < NSIG) {
    if (g_signals.slots[number].state == kTakingOver) {
      g_signals.slots[number].early = 1;
    } else {
      react(number, origin_of(info));
    }
  }
  errno = saved_errno;
}

// Installs the dispatcher for `number` as `use`; false where the signal stays as it was.
bool take_over(int number, Use use, Reaction reaction, Handler handler) {
  Slot& slot = g_signals.slots[number];
  if (slot.state == kIgnored) return false;
  slot.use = use;
  slot.reaction = reaction;
  slot.handler = handler;
  if (slot.state == kCaught) return true;
  slot.early = 0;
  slot.state = kTakingOver;
  struct sigaction action {};
  action.sa_sigaction = dispatch;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a signal must end a wait
  if (sigaction(number, &action, &slot.found) != 0) {
    slot.state = kUntouched;
    return false;
  }
  if ((slot.found.sa_flags & SA_SIGINFO) == 0 && slot.found.sa_handler == SIG_IGN) {
    sigaction(number, &slot.found, nullptr);  // ignored at start: stays so
    slot.state = kIgnored;
    return false;
  }
  slot.state = kCaught;
  if (slot.early != 0) {
    slot.early = 0;
    react(number, Origin::kOtherProcess);
  }
  return true;
}

// A stop signal is held, not caught: false where it was ignored at start, and stays so.
bool hold_to_stop(int number) {
  Slot& slot = g_signals.slots[number];
  if (slot.state == kCaught) return true;
  if (slot.state == kIgnored || sigaction(number, nullptr, &slot.found) != 0) return false;
  if ((slot.found.sa_flags & SA_SIGINFO) == 0 && slot.found.sa_handler == SIG_IGN) {
    slot.state = kIgnored;
    return false;
  }
  slot.use = Use::kReaction;
  slot.reaction = Reaction::kStop;
  hold_stop_signal(number);
  slot.state = kCaught;
  return true;
}

bool take_over_to_react(Signal signal, Use use, Reaction reaction, Handler handler) {
  const int number = number_of(signal);
  if (use == Use::kReaction && reaction == Reaction::kStop) return hold_to_stop(number);
  if (!take_over(number, use, reaction, handler)) return false;
  if (use == Use::kReaction) {
    // Left blocked by the parent, it would leave the run without its reaction.
    if (g_signals.unblock_due == 0) sigemptyset(&g_signals.to_unblock);
    sigaddset(&g_signals.to_unblock, number);
    g_signals.unblock_due = 1;
  }
  return true;
}

// Signals whose default action neither ends the process nor can be caught.
bool ends_process_by_default(int number) {
  switch (number) {
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGKILL:
    case SIGSTOP:
      return false;
    default:
      return true;
  }
}

}  // namespace

namespace detail {

int continues_seen() {
  return g_signals.continues;
}

bool stop_until_continued(int base) {
  // A stop signal of the run's own, as the terminal's job control sends one to a background
  // process; SIGSTOP where the parent left them all ignored.
  if (g_signals.continues != base) return true;
  for (const int number : {SIGTTOU, SIGTTIN, SIGTSTP}) {
    if (sigismember(&g_signals.stops, number) != 1) continue;
    send_to_self(number);
    // Held, the stop waits while the run looks again. A shell's fg gives the terminal before it
    // sends its continue, so a continue that came since the look (taken, or discarded by the
    // stop just sent) leaves the run in the foreground: the stop is then thrown away. A later
    // continue discards the held stop itself.
    if (g_signals.continues != base || terminal_in_foreground()) {
      discard_held_stops();
      return true;
    }
    take_stop();
    return g_signals.continues != base;
  }
  // SIGSTOP cannot be held: a continue sent at this very moment is lost with it, and a second
  // fg brings the run back.
  send_to_self(SIGSTOP);
  return g_signals.continues != base;
}

int stop_fd() {
  return g_signals.stops_deferred ? -1 : g_signals.stop_fd;
}

bool take_stop() {
  if (!stop_pending()) return false;
  suspend_run_settings();
  sigset_t held;
  sigprocmask(SIG_UNBLOCK, &g_signals.stops, &held);  // stops here until a continue
  sigprocmask(SIG_SETMASK, &held, nullptr);
  // Where the stop did not happen (a process group that no shell can continue), the run goes on
  // as after a continue; after one, the continue has noted so already.
  note(Signal::kContinue);
  return true;
}

void lose_terminal() {
  note(Signal::kHangUp);
  request_end();
}

void unblock_caught_signals() {
  if (g_signals.unblock_due == 0) return;
  g_signals.unblock_due = 0;
  sigprocmask(SIG_UNBLOCK, &g_signals.to_unblock, nullptr);
}

void guard_terminal_against_fatal_signals() {
  for (int number = 1; number <= SIGRTMAX; ++number) {
    Slot& slot = g_signals.slots[number];
    if (!ends_process_by_default(number) || slot.state != kUntouched) continue;
    if (!take_over(number, Use::kFatal, Reaction::kNote, nullptr) &&
        detail::install_library_signal(number, dispatch)) {
      slot.use = Use::kFatal;
      slot.state = kCaught;
    }
  }
}

}  // namespace detail

bool catch_signal(Signal signal, Reaction reaction) {
  return take_over_to_react(signal, Use::kReaction, reaction, nullptr);
}

bool catch_signal(Signal signal, Handler handler) {
  return take_over_to_react(signal, Use::kHandler, Reaction::kNote, handler);
}

void defer_stops(bool deferred) {
  g_signals.stops_deferred = deferred;
}

SignalSet take_arrived() {
  return g_signals.arrived.exchange(0);
}

void end_by_signal(Signal signal) {
  end_by(number_of(signal));
}

void hold_off_write_signals() {
  set_mask(SIG_BLOCK, SIGPIPE, SIGXFSZ);
}

}  // namespace kestrum::platform
