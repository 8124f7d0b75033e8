// Signal dispositions: taken over one by one as the modules ask, each recorded as it is
// replaced, so that a signal ignored at start stays ignored and one that ends the process
// meets its own disposition again. Nothing is put back at the end: dispositions and the blocked
// set end with the process.
#include "platform/signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/process.h"
#include "signal_state.h"
#include "terminal_state.h"
#include "wake.h"

namespace kestrum::platform {
namespace {

constexpr int kNumbers[kSignalCount] = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT, SIGTSTP, SIGTTIN,
                                        SIGTTOU, SIGCONT, SIGWINCH, SIGFPE,  SIGPIPE};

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
};

Signals g_signals;

static_assert(std::atomic<SignalSet>::is_always_lock_free, "taken in signal context");

void note(Signal signal) {
  g_signals.arrived.fetch_or(bit(signal));
  detail::wake();
}

void stop_now(int number) {
  detail::suspend_run_settings();
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  struct sigaction ours {};
  sigaction(number, &by_default, &ours);
  sigset_t stop_only;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, number);
  sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
  raise(number);  // stops here until SIGCONT
  sigaction(number, &ours, nullptr);
  detail::resume_run_settings();
}

void end_by(int number) {
  put_back();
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
      stop_now(number);
      break;
    case Reaction::kResume:
      detail::resume_run_settings();
      note(signal);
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

bool take_over_to_react(Signal signal, Use use, Reaction reaction, Handler handler) {
  const int number = number_of(signal);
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

void unblock_caught_signals() {
  if (g_signals.unblock_due == 0) return;
  g_signals.unblock_due = 0;
  sigprocmask(SIG_UNBLOCK, &g_signals.to_unblock, nullptr);
}

void guard_terminal_against_fatal_signals() {
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (ends_process_by_default(number) && g_signals.slots[number].state == kUntouched) {
      take_over(number, Use::kFatal, Reaction::kNote, nullptr);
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

SignalSet take_arrived() {
  return g_signals.arrived.exchange(0);
}

void end_by_signal(Signal signal) {
  end_by(number_of(signal));
}

void hold_off_broken_pipe() {
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_only, nullptr);
}

}  // namespace kestrum::platform
