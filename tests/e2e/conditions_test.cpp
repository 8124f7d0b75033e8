// The program under the conditions a terminal window and a Unix process meet beyond the dialogue
// itself: every signal the system has, signals ignored by the parent, and standard descriptors
// closed with nothing to fill them.
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

constexpr std::string_view kReport = "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?";

#if defined(KESTRUM_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The run's own settings are in force once the first prompt is up.
void wait_for_run_mode(PtySession& session) {
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0]))) << session.screen_text();
  ASSERT_TRUE(session.wait_until([&] { return session.settings_changed(); }))
      << "the program runs in the terminal's own settings";
}

void expect_settings_restored(const PtySession& session) {
  EXPECT_EQ(settings_difference(session.settings_before(), session.settings_now()), "");
}

// --- Signals ------------------------------------------------------------------------------

// What a signal sent at the first prompt does to the run.
enum class Outcome {
  kEndsBySignal,  // the process dies of it, once the terminal's settings are back
  kBreak,         // the break key: "^C" and exit status 255
  kInterrupt,     // an interrupt request: exit status 255 and nothing written
  kGoesOn,        // nothing: the dialogue goes on to its normal end
};

Outcome outcome_of(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return Outcome::kBreak;
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:
      return Outcome::kInterrupt;
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGCONT:
    case SIGTTIN:  // a stop, dropped for a process group with no shell to continue it
    case SIGTTOU:
      return Outcome::kGoesOn;
    default:
      return Outcome::kEndsBySignal;
  }
}

// Every signal up to SIGRTMAX but those no handler can catch (SIGKILL, SIGSTOP) and those the C
// library keeps to itself; SIGTSTP has the stop and continue tests of a job.
std::vector<int> every_signal() {
  std::vector<int> signals;
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    struct sigaction action {};
    if (signal_number == SIGKILL || signal_number == SIGSTOP || signal_number == SIGTSTP ||
        sigaction(signal_number, nullptr, &action) != 0) {
      continue;
    }
    signals.push_back(signal_number);
  }
  return signals;
}

std::string signal_name(int signal_number) {
  if (signal_number >= SIGRTMIN) return "RTMIN_plus_" + std::to_string(signal_number - SIGRTMIN);
  return sigabbrev_np(signal_number);
}

class EverySignal : public ::testing::TestWithParam<int> {};

TEST_P(EverySignal, LeavesTheSettingsAsTheyWere) {
  const int signal_number = GetParam();
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.send_signal(signal_number);
  const Outcome outcome = outcome_of(signal_number);
  if (outcome == Outcome::kGoesOn) {
    // Raw mode still in force: Enter still ends each answer.
    ASSERT_TRUE(answer_all(session, {"3", "0", "4", "90"})) << session.screen_text();
  }
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  expect_settings_restored(session);
  switch (outcome) {
    case Outcome::kEndsBySignal:
      if (kSanitized &&
          (signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE)) {
        // The sanitizer's handler, recorded at start, reports the fault and exits.
        EXPECT_NE(session.standard_error().find("Sanitizer"), std::string::npos);
      } else {
        EXPECT_EQ(result.signal, signal_number);
      }
      break;
    case Outcome::kBreak:
    case Outcome::kInterrupt:
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(session.screen_contains(kBreakMessage), outcome == Outcome::kBreak);
      break;
    case Outcome::kGoesOn:
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(session.row(7), kReport) << session.screen_text();
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, EverySignal, ::testing::ValuesIn(every_signal()),
                         [](const auto& test) { return signal_name(test.param); });

// Signals that a parent ignored (as nohup ignores SIGHUP) stay ignored: none ends or derails the
// run. With SIGINT among them, Ctrl-C still breaks, as a key.
TEST(IgnoredSignals, StayIgnoredAndCtrlCStillBreaks) {
  const std::vector<int> ignored = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM, SIGUSR1,
                                    SIGALRM, SIGIO,  SIGPIPE, SIGRTMIN};
  PtySession session(kProgram, {}, {.ignored_signals = ignored});
  wait_for_run_mode(session);
  for (const int signal_number : ignored)
    session.send_signal(signal_number);
  ASSERT_TRUE(answer(session, 0, "3"));
  ASSERT_TRUE(answer(session, 1, "0"));
  ASSERT_TRUE(answer(session, 2, "4")) << session.screen_text();
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[3]))) << session.screen_text();
  EXPECT_TRUE(session.settings_changed());
  session.type("9\x03");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(session.row(5), std::string(kPrompts[3]) + "9^C") << session.screen_text();
  expect_settings_restored(session);
}

// --- Descriptors --------------------------------------------------------------------------

// A child's status when it cannot shut itself in a folder (neither root nor a user namespace).
constexpr int kNoConfinement = 99;

// Shuts the child in `root`, where there is no /dev/null, no /dev/tty and no /proc.
void confine_to(const std::string& root) {
  if (chroot(root.c_str()) != 0 &&
      (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || chroot(root.c_str()) != 0)) {
    _exit(kNoConfinement);
  }
  if (chdir("/") != 0) _exit(kNoConfinement);
}

// With 0, 1 and 2 closed and no /dev/null, the wake pipe and the terminal must not take their
// places: the run would read its own dialogue back and wait for ever. Nothing to read and nowhere
// to write is the end of the input: a halt with 255.
TEST(Descriptors, ClosedStandardDescriptorsAndNoNullDevice) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer build's program needs its shared libraries";
  const TempFolder root;
  std::filesystem::copy_file(kProgram, root.file("kestrum"));
  ChildSetup setup;  // 0, 1 and 2 closed
  setup.new_session = true;
  setup.before_exec = [&] { confine_to(root.path()); };
  Subprocess child({"/kestrum"}, setup);
  const ExitResult result = child.wait();
  if (result.status == kNoConfinement) GTEST_SKIP() << "no chroot here: neither root nor userns";
  ASSERT_TRUE(result.ended) << "still running";
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
}

}  // namespace
}  // namespace kestrum::testing
