// Every way the program can end, on a pseudo-terminal: the exit status, what is written, and the
// terminal's settings put back exactly as they were.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <functional>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

const std::string kFaultDriver = std::string(KESTRUM_TEST_DRIVER_DIR) + "/e2e_fault_driver";

struct EndCase {
  const char* name;
  std::function<void(PtySession&)> act;  // at the first prompt
  int status;
  int error_code;      // the run-time error line's code, 0 for none
  bool break_message;  // "^C" on the screen
};

const EndCase kEndCases[] = {
    {"NormalEnd",
     [](PtySession& s) {
       EXPECT_TRUE(answer_all(s, {"3", "0", "4", "90"}));
     },
     0, 0, false},
    {"BadAnswer", [](PtySession& s) { EXPECT_TRUE(answer(s, 0, "abc")); }, 106, 106, false},
    {"DivisionByZero",
     [](PtySession& s) {
       EXPECT_TRUE(answer_all(s, {"10", "0", "5", "0"}));
     },
     200, 200, false},
    {"BreakKey", [](PtySession& s) { s.type("5\x03"); }, 255, 0, true},
    {"Terminate", [](PtySession& s) { s.send_signal(SIGTERM); }, 255, 0, false},
    {"HangUp", [](PtySession& s) { s.send_signal(SIGHUP); }, 255, 0, false},
    {"Quit", [](PtySession& s) { s.send_signal(SIGQUIT); }, 255, 0, false},
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class Ending : public ::testing::TestWithParam<EndCase> {};

TEST_P(Ending, ExitStatusOutputAndSettings) {
  const EndCase& c = GetParam();
  PtySession session(kProgram);
  wait_for_run_mode(session);
  c.act(session);
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, c.status) << session.screen_text();
  expect_settings_restored(session);
  EXPECT_EQ(session.standard_error(), "");
  EXPECT_EQ(session.screen_contains(kErrorLineStart), c.error_code != 0) << session.screen_text();
  EXPECT_EQ(session.screen_contains(kBreakMessage), c.break_message) << session.screen_text();
  if (c.error_code != 0) {
    const auto error = parse_error_line(session.row(session.cursor().row - 1));
    ASSERT_TRUE(error) << session.screen_text();
    EXPECT_EQ(error->code, c.error_code);
  }
  if (c.status == 255 && !c.break_message) {
    // An interrupt request writes nothing but the end of the first prompt's row.
    EXPECT_EQ(session.cursor(), (ScreenPosition{kFirstPromptRow + 1, 0}));
    EXPECT_EQ(session.row(kFirstPromptRow), on_screen(kPrompts[0]));
  } else {
    EXPECT_EQ(session.cursor().column, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Ending, ::testing::ValuesIn(kEndCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Stopped, the terminal is the user's again; continued, the dialogue goes on where it was.
TEST(Endings, StopAndContinueAsAJob) {
  PtySession session(kProgram, {}, {.as_job = true});
  wait_for_run_mode(session);
  ASSERT_TRUE(answer(session, 0, "3"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  std::string typed = "0";
  session.type(typed);
  ASSERT_TRUE(session.wait_for_text(std::string(kPrompts[1]) + typed));

  // The suspend key's signal, and the two the terminal's job control stops a process with.
  for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(strsignal(stop));
    session.send_signal(stop);
    ASSERT_TRUE(session.wait_for_stop()) << "the program did not stop";
    expect_settings_restored(session);

    session.send_signal(SIGCONT);
    ASSERT_TRUE(session.wait_for_continue());
    ASSERT_TRUE(session.wait_until([&] { return session.settings_changed(); }))
        << "the run's settings did not come back";
    // The program asks where the cursor is on a continue. A key is echoed only once the reply
    // has been read, so the next stop cannot meet that reply on its way, which the terminal
    // would echo in the user's mode. The line goes on where it was.
    typed += "0";
    session.type("0");
    ASSERT_TRUE(session.wait_for_text(std::string(kPrompts[1]) + typed));
  }
  session.type("\r");
  ASSERT_TRUE(answer(session, 2, "4"));
  ASSERT_TRUE(answer(session, 3, "90"));
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0) << session.screen_text();
  EXPECT_EQ(session.row(7), "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?")
      << session.screen_text();
  expect_settings_restored(session);
  EXPECT_EQ(session.standard_error(), "");
}

// Another program on the terminal puts its own settings back while the run goes on (as `watch`
// does on its way out when Ctrl-C ends both): they are no longer the run's, and its end, however
// it comes, leaves them as they are.
TEST(Endings, SettingsThatAnotherProgramPutMeanwhileAreLeft) {
  const struct {
    const char* name;
    std::function<void(PtySession&)> end;
    int signal;  // that ends the run, or 0
  } cases[] = {
      {"the break key", [](PtySession& s) { s.type("\x03"); }, 0},
      {"SIGTERM", [](PtySession& s) { s.send_signal(SIGTERM); }, 0},
      {"SIGUSR1", [](PtySession& s) { s.send_signal(SIGUSR1); }, SIGUSR1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession session(kProgram);
    wait_for_run_mode(session);
    // Asleep at its key wait: done with the settings for now.
    ASSERT_TRUE(session.wait_until([&] { return session.settled({}); }));
    termios others = session.settings_before();
    others.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    session.set_settings(others);
    c.end(session);
    const ExitResult result = session.wait_for_exit();
    ASSERT_TRUE(result.ended) << session.screen_text();
    EXPECT_EQ(result.signal, c.signal);
    EXPECT_EQ(settings_difference(others, session.settings_now()), "");
  }
}

// The terminal gone under a waiting program: it ends at once, without spinning.
TEST(Endings, TerminalClosedUnderTheProgram) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.close_master();
  const ExitResult result = session.wait_for_exit(std::chrono::seconds(1));
  ASSERT_TRUE(result.ended) << "still running a second after the hang-up";
  EXPECT_EQ(result.status, 255);
  EXPECT_LT(result.cpu_seconds, 0.25);
  EXPECT_EQ(session.standard_error(), "");
}

// A signal from outside that ends a process by itself: it still does, with the settings back.
class FatalSignal : public ::testing::TestWithParam<int> {};

TEST_P(FatalSignal, EndsTheRunWithTheSettingsBack) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.send_signal(GetParam());
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.signal, GetParam());
  expect_settings_restored(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal, ::testing::Values(SIGUSR1, SIGALRM, SIGXCPU));

// A fault that the program does not handle: the process dies of it, and the settings are back.
class InternalFault : public ::testing::TestWithParam<const char*> {};

TEST_P(InternalFault, DiesByAbortWithTheSettingsBack) {
  PtySession session(kFaultDriver, {GetParam()});
  ASSERT_TRUE(session.wait_for_text("Fault after this line:"));
  ASSERT_TRUE(session.wait_until([&] { return session.settings_changed(); }));
  session.type("x\r");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.signal, SIGABRT);
  expect_settings_restored(session);
  EXPECT_EQ(session.row(0), "Fault after this line: x");
  if (std::string_view(GetParam()) == "throw") {
    EXPECT_NE(session.standard_error().find("internal fault"), std::string::npos)
        << session.standard_error();
  } else {
    EXPECT_EQ(session.standard_error(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, InternalFault, ::testing::Values("abort", "throw"));

}  // namespace
}  // namespace kestrum::testing
