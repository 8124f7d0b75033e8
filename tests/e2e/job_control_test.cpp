// The program as a job of an interactive shell: the terminal's suspend and quit keys, stops and
// continues that arrive close together, a run in the background, an end asked for while it is
// stopped there, and keys typed while the terminal was in its normal mode.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The terminal's settings are the job shell's own, as it put them when it took the terminal.
void expect_shells_settings(const PtySession& session) {
  EXPECT_EQ(settings_difference(session.shell_settings(), session.settings_now()), "");
}

// Answers A's degrees and B, then checks the report for A's magnitude `magnitude` at 0 degrees
// and B 1 at 90 degrees, the normal end and the settings put back.
void finish_dialogue(PtySession& session, const std::string& report) {
  ASSERT_TRUE(answer(session, 1, "0")) << session.screen_text();
  ASSERT_TRUE(answer(session, 2, "1")) << session.screen_text();
  ASSERT_TRUE(answer(session, 3, "90")) << session.screen_text();
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.status, 0) << session.screen_text();
  EXPECT_TRUE(session.screen_contains(report)) << session.screen_text();
  expect_settings_restored(session);
  EXPECT_EQ(session.standard_error(), "");
}

const std::string kReport127 = "Resultant Vector is (127,arctan[ 1.3E+02]). Okay?";

// The row the console shows after a continue: the prompt and what was typed, with the cursor
// after it.
bool row_redrawn(const PtySession& session, const std::string& text) {
  return session.row(session.cursor().row) == text &&
         session.cursor().column == static_cast<int>(text.size());
}

// After a continue: raw mode and the typed row "12" come back, and a 7 then completes the answer
// 127 and the dialogue.
void resume_and_finish(PtySession& session) {
  ASSERT_TRUE(session.wait_for_continue());
  ASSERT_TRUE(session.wait_until([&] {
    return session.settings_changed() && row_redrawn(session, kPrompt0 + "12");
  })) << session.screen_text();
  session.type("7\r");
  finish_dialogue(session, kReport127);
}

// --- The terminal's job-control keys --------------------------------------------------------

// Ctrl-Z is the terminal's suspend key: the run stops with the settings given back, and a
// continue brings raw mode and the current row back.
TEST(JobControlKeys, CtrlZStopsTheRunAndTheRowComesBack) {
  PtySession session(kProgram, {}, {.as_job = true});
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "12"));
  session.type("\x1a");
  ASSERT_TRUE(session.wait_for_stop()) << "Ctrl-Z did not stop the run";
  expect_settings_restored(session);
  session.write_as_other_program("\r\n[1]+  Stopped   kestrum\r\n$ fg\r\n");
  session.send_signal(SIGCONT);
  resume_and_finish(session);
}

// Keys typed just before Ctrl-Z, and still unread when it comes, are the run's: taken in before
// the shell has the terminal, so that the shell never reads them, and used after fg. Each round
// clears the line and types 12 in the write that ends with Ctrl-Z; the last ends the line too.
TEST(JobControlKeys, KeysTypedBeforeCtrlZStayTheRuns) {
  constexpr int kRounds = 100;
  PtySession session(kProgram, {}, {.as_job = true, .job_shell = true});
  wait_for_run_mode(session);
  for (int round = 0; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const bool last = round == kRounds;
    session.type(last ? "\x01"
                        "127\r\x1a"
                      : "\x01"
                        "12\x1a");
    ASSERT_TRUE(session.wait_for_stop());
    EXPECT_EQ(session.unread_input(), 0) << "keys left for the shell to read";
    session.foreground();
    ASSERT_TRUE(session.wait_until([&] {
      return !session.stopped() && session.settings_changed() &&
             (last ? session.screen_contains(on_screen(kPrompts[1]))
                   : row_redrawn(session, kPrompt0 + "12"));
    })) << session.screen_text();
  }
  EXPECT_TRUE(session.screen_contains(kPrompt0 + "127")) << session.screen_text();
  finish_dialogue(session, kReport127);
}

// Ctrl-\ is the terminal's quit key: the quit request, which ends the run as SIGQUIT does.
TEST(JobControlKeys, CtrlBackslashIsTheQuitRequest) {
  PtySession session(kProgram, {}, {.as_job = true});
  wait_for_run_mode(session);
  session.type("5\x1c");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << "Ctrl-\\ did not end the run:\n" << session.screen_text();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
  EXPECT_FALSE(session.screen_contains(kBreakMessage)) << session.screen_text();
  expect_settings_restored(session);
  EXPECT_EQ(session.standard_error(), "");
}

// --- Stops and continues close together -----------------------------------------------------

// Busy-waits for `gap`: the signals of one sequence follow each other by microseconds.
void spin(std::chrono::microseconds gap) {
  const auto until = Clock::now() + gap;
  while (Clock::now() < until) {
  }
}

// Sequences of stops and continues, each ending with a continue, sent back to back with gaps of
// 0 to 300 microseconds between their signals: after each the run must be running, in raw mode,
// whichever way its handlers met the signals.
TEST(StopsAndContinues, RunningAndRawAfterEverySequenceThatEndsWithAContinue) {
  const std::vector<std::vector<int>> sequences = {
      {SIGTSTP, SIGCONT}, {SIGTSTP, SIGCONT, SIGTSTP, SIGCONT}, {SIGTSTP, SIGTSTP, SIGCONT},
      {SIGTTOU, SIGCONT}, {SIGTTIN, SIGTSTP, SIGCONT},
  };
  constexpr int kTries = 300;
  PtySession session(kProgram, {}, {.as_job = true});
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "12"));
  const auto running_and_raw = [&] {
    return !session.stopped() && session.settled({SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) &&
           session.settings_changed();
  };
  for (int i = 0; i < kTries; ++i) {
    const std::vector<int>& sequence = sequences[static_cast<std::size_t>(i) % sequences.size()];
    const std::chrono::microseconds gap(i % 301);
    for (std::size_t s = 0; s < sequence.size(); ++s) {
      if (s > 0) spin(gap);
      session.send_signal(sequence[s]);
    }
    // Looked at every millisecond, so that the tries take about a second in all.
    bool settled = false;
    for (const auto until = Clock::now() + kWaitTimeout; !settled && Clock::now() < until;)
      settled = session.wait_until(running_and_raw, std::chrono::milliseconds(1));
    ASSERT_TRUE(settled) << "try " << i << ": " << (session.stopped() ? "stopped" : "running")
                         << " with "
                         << (session.settings_changed() ? "raw mode" : "the settings given back");
  }
  session.type("7\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
  EXPECT_TRUE(session.screen_contains(kPrompt0 + "127")) << session.screen_text();
  finish_dialogue(session, kReport127);
}

// A stop that follows a continue within microseconds comes before the terminal has answered
// the cursor query of the continue: the answer arrives while the terminal has the found
// settings, ahead of an Enter typed while stopped. It is never typed, and the Enter still ends
// its line. Each round's Enter ends an empty line, which the dialogue skips and the transcript
// records.
TEST(StopsAndContinues, EnterTypedWhileStoppedAfterAQuickStopEndsItsLine) {
  constexpr int kRounds = 100;
  constexpr std::string_view kQuery = "\x1b[6n";
  PtySession session(kProgram, {}, {.stdout_to_file = true, .as_job = true});
  wait_for_run_mode(session);
  const auto count = [](const std::string& text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++found;
    return found;
  };
  const auto lines = [&] { return count(session.standard_output(), "\n"); };
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const std::size_t lines_before = lines();
    session.send_signal(SIGTSTP);
    ASSERT_TRUE(session.wait_for_stop());
    const int stops = session.stops_seen();
    const std::size_t queries = count(session.received(), kQuery);
    session.send_signal(SIGCONT);
    spin(std::chrono::microseconds(round % 50));
    session.send_signal(SIGTSTP);
    // Stopped again, and the answer to the query (sent in most rounds) given meanwhile.
    ASSERT_TRUE(session.wait_until([&] { return session.stops_seen() > stops; }));
    session.wait_until([&] { return count(session.received(), kQuery) > queries; },
                       std::chrono::milliseconds(5));
    ASSERT_TRUE(session.stopped());
    session.type("\r");
    session.send_signal(SIGCONT);
    ASSERT_TRUE(session.wait_until([&] {
      return lines() > lines_before && !session.stopped() && session.settings_changed();
    })) << "the Enter typed while stopped did not end its line\n"
        << session.screen_text();
  }
  session.type("127\r");
  finish_dialogue(session, kReport127);
}

// --- A run in the background ----------------------------------------------------------------

// Stopped (as by Ctrl-Z) and continued with bg: the shell holds the terminal, so the run touches
// neither its settings nor its screen, and waits, stopped, to be brought back with fg.
TEST(Background, ContinuedInTheBackgroundTheRunLeavesTheTerminalAlone) {
  PtySession session(kProgram, {}, {.as_job = true, .job_shell = true});
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "12"));
  session.send_signal(SIGTSTP);
  ASSERT_TRUE(session.wait_for_stop());
  session.write_as_other_program("\r\n[1]+  Stopped   kestrum\r\n$ bg\r\n");
  ASSERT_TRUE(session.wait_for_text("$ bg"));
  const std::size_t written = session.received().size();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("bg number " + std::to_string(round + 1));
    const int stops = session.stops_seen();
    const int continues = session.continues_seen();
    session.background();
    ASSERT_TRUE(session.wait_until([&] {
      return session.continues_seen() > continues && session.stops_seen() > stops;
    })) << "the run went on in the background: "
        << settings_difference(session.shell_settings(), session.settings_now());
    expect_shells_settings(session);
    EXPECT_EQ(session.received().size(), written) << session.screen_text();
  }
  session.write_as_other_program("$ fg\r\n");
  session.foreground();
  resume_and_finish(session);
}

// Stopped, then bg and at once fg, again and again: whichever way the run's own stop in the
// background, a read it had under way and the shell's fg meet, the run is running and raw once
// it has been brought back (neither left stopped, nor ended by a read from the background).
TEST(Background, BroughtBackAtOnceAfterBgTheRunIsRunning) {
  PtySession session(kProgram, {}, {.as_job = true, .job_shell = true});
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "12"));
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    session.send_signal(SIGTSTP);
    ASSERT_TRUE(session.wait_for_stop());
    session.background();
    session.foreground();
    ASSERT_TRUE(session.wait_until([&] {
      return session.settings_changed() && !session.stopped() && session.settled({SIGCONT});
    })) << (session.stopped() ? "left stopped after fg\n" : "not running in raw mode after fg\n")
        << session.screen_text();
  }
  session.type("7\r");
  finish_dialogue(session, kReport127);
}

// Started with `&`: the run waits, stopped, before it touches the terminal, also where the
// parent left SIGTTOU ignored, which lets the system allow a background process anything. The
// settings it puts back at the end are those the terminal had when it was given to it.
TEST(Background, StartedInTheBackgroundTheRunWaitsForTheForeground) {
  for (const bool ttou_ignored : {false, true}) {
    SCOPED_TRACE(ttou_ignored ? "SIGTTOU ignored" : "SIGTTOU at its default");
    PtyOptions options{.as_job = true, .job_shell = true, .in_background = true};
    if (ttou_ignored) options.ignored_signals = {SIGTTOU};
    PtySession session(kProgram, {}, options);
    ASSERT_TRUE(session.wait_for_stop()) << "the run did not wait:\n" << session.screen_text();
    expect_shells_settings(session);
    EXPECT_EQ(session.received(), "") << session.screen_text();
    session.foreground();
    wait_for_run_mode(session);
    ASSERT_TRUE(answer(session, 0, "127"));
    finish_dialogue(session, kReport127);
  }
}

// --- An end asked for while stopped in the background ---------------------------------------

struct PendingEnd {
  const char* name;
  int signal_number;
  int status;  // the exit status, or -1 when the signal itself ends the run
};

const PendingEnd kPendingEnds[] = {
    {"Terminate", SIGTERM, 255}, {"HangUp", SIGHUP, 255}, {"Quit", SIGQUIT, 255},
    {"Interrupt", SIGINT, 255},  {"User1", SIGUSR1, -1},
};

void PrintTo(const PendingEnd& c, std::ostream* out) {
  *out << c.name;
}

class EndWhileStopped : public ::testing::TestWithParam<PendingEnd> {};

// The signal, then SIGCONT, as `kill %1` and `timeout` send them to a stopped background job:
// the run ends at once by its own path, touching neither the shell's settings nor the screen.
void expect_ends_untouched(PtySession& session, const PendingEnd& c) {
  const std::size_t written = session.received().size();
  session.send_signal(c.signal_number);
  session.send_signal(SIGCONT);
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << "still there after the continue";
  if (c.status < 0) {
    EXPECT_EQ(result.signal, c.signal_number);
  } else {
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
  }
  expect_shells_settings(session);
  EXPECT_EQ(session.received().size(), written) << session.screen_text();
  EXPECT_EQ(session.standard_error(), "");
}

TEST_P(EndWhileStopped, StartedInTheBackground) {
  PtySession session(kProgram, {}, {.as_job = true, .job_shell = true, .in_background = true});
  ASSERT_TRUE(session.wait_for_stop()) << "the run did not wait for the foreground";
  expect_ends_untouched(session, GetParam());
}

TEST_P(EndWhileStopped, StoppedFromTheForeground) {
  PtySession session(kProgram, {}, {.as_job = true, .job_shell = true});
  wait_for_run_mode(session);
  session.send_signal(SIGTSTP);
  ASSERT_TRUE(session.wait_for_stop());
  expect_ends_untouched(session, GetParam());
}

// A signal sent alone, as a shell's `kill -INT %1` sends it, is held by the system while the run
// is stopped, as for any stopped program: the run stays stopped, and the continue that brings it
// back (here bg) ends it at once, the terminal untouched.
TEST(EndWhileStoppedWithoutAContinue, TheRunStaysStoppedUntilContinued) {
  for (const PendingEnd& c : kPendingEnds) {
    if (c.signal_number == SIGTERM || c.signal_number == SIGHUP) continue;  // a continue follows
    SCOPED_TRACE(c.name);
    PtySession session(kProgram, {}, {.as_job = true, .job_shell = true, .in_background = true});
    ASSERT_TRUE(session.wait_for_stop()) << "the run did not wait for the foreground";
    session.send_signal(c.signal_number);
    EXPECT_FALSE(session.wait_for_continue(std::chrono::milliseconds(50)));
    EXPECT_TRUE(session.stopped());
    const std::size_t written = session.received().size();
    session.background();
    const ExitResult result = session.wait_for_exit();
    ASSERT_TRUE(result.ended) << "still there after the continue";
    EXPECT_EQ(result.signal, c.status < 0 ? c.signal_number : 0);
    if (c.status >= 0) {
      EXPECT_EQ(result.status, c.status);
    }
    expect_shells_settings(session);
    EXPECT_EQ(session.received().size(), written) << session.screen_text();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EndWhileStopped, ::testing::ValuesIn(kPendingEnds),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Keys typed under the terminal's normal mode --------------------------------------------

// Enter typed while the run is stopped arrives as a line feed (the normal mode turns carriage
// return into one): it ends the line as Enter does.
TEST(NormalModeKeys, EnterTypedWhileStoppedEndsTheLine) {
  PtySession session(kProgram, {}, {.as_job = true});
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "12"));
  session.send_signal(SIGTSTP);
  ASSERT_TRUE(session.wait_for_stop());
  session.type("7\r");
  session.send_signal(SIGCONT);
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
  finish_dialogue(session, kReport127);
}

// Keys typed before the program takes the terminal (during a build, while the shell starts it)
// are read as typed: each Enter among them ends its line.
TEST(NormalModeKeys, TypedAheadEnterEndsTheLine) {
  {
    SCOPED_TRACE("the first answer typed ahead");
    PtySession session(kProgram, {}, {.typed_ahead = "127\r"});
    ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
    EXPECT_TRUE(session.settings_changed());
    finish_dialogue(session, kReport127);
  }
  {
    SCOPED_TRACE("every answer typed ahead");
    PtySession session(kProgram, {}, {.typed_ahead = "3\r0\r4\r90\r"});
    const ExitResult result = session.wait_for_exit();
    ASSERT_TRUE(result.ended) << session.screen_text();
    EXPECT_EQ(result.status, 0) << session.screen_text();
    EXPECT_TRUE(session.screen_contains("Resultant Vector is (5,arctan[ 7.5E-01]). Okay?"))
        << session.screen_text();
    expect_settings_restored(session);
  }
}

// Once raw mode is in force too, a line feed is Enter (a paste whose lines end with one, a
// script that sends it for Enter), and a carriage return with a line feed is one Enter.
TEST(NormalModeKeys, LineFeedTypedInRawModeIsEnter) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.type("127\n");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
  EXPECT_EQ(session.row(kFirstPromptRow), kPrompt0 + "127");
  session.type("0\r\n");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[2]))) << session.screen_text();
  // No second Enter: the cursor waits right after the third prompt.
  ASSERT_TRUE(session.wait_until([&] {
    return session.cursor() ==
           ScreenPosition{kFirstPromptRow + 2, static_cast<int>(kPrompts[2].size())};
  })) << session.screen_text();
  session.type("1\n90\n");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.status, 0) << session.screen_text();
  EXPECT_TRUE(session.screen_contains(kReport127)) << session.screen_text();
  EXPECT_EQ(session.row(kFirstPromptRow + 2), std::string(kPrompts[2]) + "1");
  expect_settings_restored(session);
}

}  // namespace
}  // namespace kestrum::testing
