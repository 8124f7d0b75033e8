// The pseudo-terminal harness on a stand-in program: screen, cursor, exit, settings snapshots,
// captured standard error, job control and the run without a terminal.
#include <signal.h>

#include <gtest/gtest.h>

#include "support/pty_session.h"

namespace kestrum::testing {
namespace {

const std::string kStandIn = std::string(KESTRUM_TEST_DRIVER_DIR) + "/e2e_stand_in";

TEST(PtyHarness, ShowsEchoAndCursorAndSeesSettingsRestored) {
  PtySession session(kStandIn, {}, {.rows = 10, .columns = 40});
  ASSERT_TRUE(session.wait_for_text("ready>")) << session.screen_text();
  // Without this wait, the equal settings at the end would also fit a program that never changed
  // them.
  ASSERT_TRUE(session.wait_until([&] { return session.settings_changed(); }));
  session.type("ab\xc3\xa9");  // the stand-in upper-cases ASCII only
  ASSERT_TRUE(session.wait_for_text("AB"));
  // "ready> " fills columns 0 to 6, then A, B and the accented letter take one each, so the cursor
  // is at 10; counting the letter's two bytes would give 11.
  ASSERT_TRUE(session.wait_until([&] {
    return session.cursor() == ScreenPosition{0, 10};
  })) << session.cursor().column;
  EXPECT_EQ(session.row(0), "ready> AB\xc3\xa9");
  session.type("q");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(settings_difference(session.settings_before(), session.settings_now()), "");
  EXPECT_EQ(session.standard_error(), "");
}

TEST(PtyHarness, ReportsSettingsLeftChangedAndStandardError) {
  PtySession session(kStandIn);
  ASSERT_TRUE(session.wait_for_text("ready>"));
  session.type("ex");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 3);
  // An empty difference means equal settings.
  EXPECT_NE(settings_difference(session.settings_before(), session.settings_now()), "");
  EXPECT_EQ(session.standard_error(), "complaint\n");
}

TEST(PtyHarness, TimesOutOnAHangAndReportsASignal) {
  PtySession session(kStandIn);
  ASSERT_TRUE(session.wait_for_text("ready>"));
  EXPECT_FALSE(session.wait_for_text("never", std::chrono::milliseconds(50)));
  // Giving up must leave the process to be collected by the later wait.
  EXPECT_FALSE(session.wait_for_exit(std::chrono::milliseconds(50)).ended);
  session.send_signal(SIGTERM);
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.signal, SIGTERM);
}

TEST(PtyHarness, StandardOutputToAFile) {
  PtySession session(kStandIn, {}, {.stdout_to_file = true});
  // The prompt goes to the file, so waiting for screen text would time out.
  ASSERT_TRUE(session.wait_until([&] { return session.standard_output() == "ready> "; }));
  session.type("q");
  ASSERT_TRUE(session.wait_for_exit().ended);
  EXPECT_EQ(session.row(0), "");
}

TEST(PtyHarness, JobIsStoppedAndContinued) {
  PtySession session(kStandIn, {}, {.as_job = true});
  ASSERT_TRUE(session.wait_for_text("ready>"));
  session.send_signal(SIGTSTP);
  // SIGCONT discards a pending stop signal, so the stop must be seen before continuing.
  ASSERT_TRUE(session.wait_for_stop());
  session.send_signal(SIGCONT);
  ASSERT_TRUE(session.wait_for_continue());
  session.type("zq");
  ASSERT_TRUE(session.wait_for_text("ready> Z"));
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
}

TEST(PtyHarness, TerminalThatIsNotTheControllingOne) {
  PtySession session(kStandIn, {}, {.controlling = false});
  ASSERT_TRUE(session.wait_for_text("ready>")) << session.screen_text();
  session.type("q");
  ASSERT_TRUE(session.wait_for_exit().ended);
  EXPECT_EQ(session.standard_error(), "no controlling terminal\n");
}

TEST(PtyHarness, RunsWithoutATerminal) {
  // The last line has no line feed, and none may be added to the output.
  const PlainRun run = run_without_terminal(kStandIn, "one\ntwo");
  ASSERT_TRUE(run.exit.ended);
  EXPECT_EQ(run.exit.status, 0);
  EXPECT_EQ(run.output, "no terminal\none\ntwo");
  EXPECT_EQ(run.errors, "");
}

}  // namespace
}  // namespace kestrum::testing
