// Nothing is put back at the end: dispositions and the blocked set end with the process. The
// stop signals are not caught but held for the waits (job_control.h).
#include "dispositions.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "arrivals.h"
#include "job_control.h"
#include "library_signals.h"
#include "platform/process.h"

namespace kestrum::platform::detail {
namespace {

constexpr int kNumbers[kSignalCount] = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT, SIGTSTP, SIGTTIN,
                                        SIGTTOU, SIGCONT, SIGWINCH, SIGFPE,  SIGPIPE, SIGXFSZ};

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
  volatile sig_atomic_t early;   // came while being installed, acted on once that is done
  volatile sig_atomic_t origin;  // of the last one that came: 1 + its Origin, 0 for none
};

// The dispositions, all of them, by signal number; SIGRTMAX is below NSIG.
struct Dispositions {
  Slot slots[NSIG];
  sigset_t to_unblock;
  volatile sig_atomic_t unblock_due = 0;
};

Dispositions g_dispositions;

Origin origin_of(const siginfo_t* info) {
  if (info == nullptr || info->si_code > 0) return Origin::kSystem;
  return info->si_pid == getpid() ? Origin::kThisProcess : Origin::kOtherProcess;
}

void react(int number, Origin origin) {
  Slot& slot = g_dispositions.slots[number];
  slot.origin = static_cast<sig_atomic_t>(origin) + 1;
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
    if (g_dispositions.slots[number].state == kTakingOver) {
      g_dispositions.slots[number].early = 1;
    } else {
      react(number, origin_of(info));
    }
  }
  errno = saved_errno;
}

bool ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Installs the dispatcher for `number` as `use`; false where the signal stays as it was.
bool take_over(int number, Use use, Reaction reaction, Handler handler) {
  Slot& slot = g_dispositions.slots[number];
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
  if (ignored(slot.found)) {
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
  Slot& slot = g_dispositions.slots[number];
  if (slot.state == kCaught) return true;
  if (slot.state == kIgnored || sigaction(number, nullptr, &slot.found) != 0) return false;
  if (ignored(slot.found)) {
    slot.state = kIgnored;
    return false;
  }
  slot.use = Use::kReaction;
  slot.reaction = Reaction::kStop;
  hold_stop_signal(number);
  slot.state = kCaught;
  return true;
}

// The signals the terminal's guard takes over: those whose default action ends the process and
// that a handler can catch. Not SIGKILL, which ends it uncaught, nor those whose default stops
// or continues the process or does nothing.
bool guardable(int number) {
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

Origin last_origin(Signal signal) {
  const sig_atomic_t origin = g_dispositions.slots[number_of(signal)].origin;
  return origin == 0 ? Origin::kOtherProcess : static_cast<Origin>(origin - 1);
}

int number_of(Signal signal) {
  return kNumbers[static_cast<unsigned>(signal)];
}

bool take_over_signal(Signal signal, Reaction reaction, Handler handler) {
  const int number = number_of(signal);
  const Use use = handler != nullptr ? Use::kHandler : Use::kReaction;
  if (use == Use::kReaction && reaction == Reaction::kStop) return hold_to_stop(number);
  if (!take_over(number, use, reaction, handler)) return false;
  if (use == Use::kReaction) {
    // Left blocked by the parent, it would leave the run without its reaction.
    if (g_dispositions.unblock_due == 0) sigemptyset(&g_dispositions.to_unblock);
    sigaddset(&g_dispositions.to_unblock, number);
    g_dispositions.unblock_due = 1;
  }
  return true;
}

void end_by(int number) {
  put_back();
  if (is_library_signal(number)) {
    end_by_library_signal(number);
    return;
  }
  sigaction(number, &g_dispositions.slots[number].found, nullptr);
  raise(number);  // with the found disposition back in force, once the handler returns
}

void unblock_caught_signals() {
  if (g_dispositions.unblock_due == 0) return;
  g_dispositions.unblock_due = 0;
  sigprocmask(SIG_UNBLOCK, &g_dispositions.to_unblock, nullptr);
}

void guard_terminal_against_fatal_signals() {
  for (int number = 1; number <= SIGRTMAX; ++number) {
    Slot& slot = g_dispositions.slots[number];
    if (!guardable(number) || slot.state != kUntouched) continue;
    if (!take_over(number, Use::kFatal, Reaction::kNote, nullptr) &&
        install_library_signal(number, dispatch)) {
      slot.use = Use::kFatal;
      slot.state = kCaught;
    }
  }
}

}  // namespace kestrum::platform::detail
