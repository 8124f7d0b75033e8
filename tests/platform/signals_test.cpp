// Signals taken over by the platform, in a child process each: what a reaction does, a signal
// ignored at start, and one blocked by the parent.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "library_signals.h"
#include "platform/process.h"
#include "platform/streams.h"
#include "support/subprocess.h"

namespace kestrum::platform {
namespace {

using testing::run_in_child;

// The first wait after the handlers are in place unblocks what they catch.
void wait_briefly() {
  unsigned char byte = 0;
  [[maybe_unused]] const Received ignored = read_some(Stream::kTerminal, {&byte, 1}, 0);
}

TEST(Signals, NotedOnceAndTakenAllAtOnce) {
  const auto result = run_in_child([] {
    if (!catch_signal(Signal::kWindowSize, Reaction::kNote)) _exit(10);
    if (!catch_signal(Signal::kHangUp, Reaction::kNote)) _exit(11);
    raise(SIGWINCH);
    raise(SIGHUP);
    raise(SIGWINCH);
    if (take_arrived() != (bit(Signal::kWindowSize) | bit(Signal::kHangUp))) _exit(12);
    if (take_arrived() != 0) _exit(13);
    _exit(end_requested() ? 14 : 0);  // a note asks for no end
  });
  EXPECT_EQ(result.exit_status, 0);
}

TEST(Signals, AnEndOfTheRunEndsEveryWait) {
  const auto result = run_in_child([] {
    catch_signal(Signal::kTerminate, Reaction::kEndRun);
    raise(SIGTERM);
    if (!end_requested() || take_arrived() != bit(Signal::kTerminate)) _exit(10);
    int fds[2];
    if (pipe(fds) != 0) _exit(11);
    dup2(fds[0], STDIN_FILENO);
    unsigned char byte = 0;
    _exit(read_some(Stream::kStandardInput, {&byte, 1}, -1).outcome == ReadOutcome::kWoken ? 0
                                                                                           : 12);
  });
  EXPECT_EQ(result.exit_status, 0);
}

TEST(Signals, IgnoredAtStartStaysIgnored) {
  const auto result = run_in_child([] {
    signal(SIGQUIT, SIG_IGN);
    if (catch_signal(Signal::kQuit, Reaction::kEndRun)) _exit(10);
    if (catch_signal(Signal::kQuit, Reaction::kNote)) _exit(11);  // and every time after
    raise(SIGQUIT);
    struct sigaction now {};
    sigaction(SIGQUIT, nullptr, &now);
    _exit(now.sa_handler == SIG_IGN && take_arrived() == 0 ? 0 : 12);
  });
  EXPECT_EQ(result.exit_status, 0);
}

TEST(Signals, BlockedByTheParentIsUnblockedForItsReaction) {
  const auto result = run_in_child([] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGWINCH);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    catch_signal(Signal::kWindowSize, Reaction::kNote);
    wait_briefly();
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    // Only what the run reacts to: the parent's other blocked signals stay blocked.
    _exit(!sigismember(&now, SIGWINCH) && sigismember(&now, SIGUSR1) ? 0 : 10);
  });
  EXPECT_EQ(result.exit_status, 0);
}

TEST(Signals, EndBySignalMeetsTheDispositionFoundAtStart) {
  const auto result = run_in_child([] {
    catch_signal(Signal::kBrokenPipe, [](Signal signal, Origin) { end_by_signal(signal); });
    raise(SIGPIPE);
    _exit(10);
  });
  EXPECT_EQ(result.signal, SIGPIPE);
}

// A stop the run reacts to is held, not caught: it waits, pending, for the next wait to take
// it, and a continue that comes first discards it as the system discards any pending stop, so
// the run goes on.
TEST(Signals, AHeldStopIsDiscardedByAContinueThatComesFirst) {
  const auto result = run_in_child([] {
    if (!catch_signal(Signal::kStopKey, Reaction::kStop)) _exit(10);
    if (!catch_signal(Signal::kContinue, Reaction::kResume)) _exit(11);
    wait_briefly();
    raise(SIGTSTP);
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGTSTP) != 1) _exit(12);
    raise(SIGCONT);
    sigpending(&pending);
    if (sigismember(&pending, SIGTSTP) != 0) _exit(13);
    wait_briefly();  // nothing left to stop for
    _exit(take_arrived() == bit(Signal::kContinue) ? 0 : 14);
  });
  EXPECT_EQ(result.exit_status, 0);
}

volatile sig_atomic_t g_library_signal_taken = 0;

// The C library's own real-time signals, which its sigaction refuses: a handler installed
// through the kernel's call runs, and returns to where the signal came.
TEST(Signals, TheLibrarysRealTimeSignalsTakeAHandlerAndReturnFromIt) {
  for (int number = 32; number < SIGRTMIN; ++number) {
    SCOPED_TRACE("signal " + std::to_string(number));
    const auto result = run_in_child([number] {
      if (!detail::is_library_signal(number)) _exit(10);
      // As in a fresh process: this one may have threads, for which the C library took them.
      const unsigned long by_default[4] = {0, 0, 0, 0};  // the kernel's form: SIG_DFL
      syscall(SYS_rt_sigaction, number, by_default, nullptr, sizeof(unsigned long));
      const bool installed = detail::install_library_signal(
          number, [](int, siginfo_t*, void*) { g_library_signal_taken = 1; });
      if (!installed) _exit(11);
      syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), number);
      _exit(g_library_signal_taken == 1 ? 0 : 12);
    });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.signal, 0);
  }
}

}  // namespace
}  // namespace kestrum::platform
