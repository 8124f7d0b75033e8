// The program under the conditions a terminal window and a Unix process meet beyond the dialogue
// itself: every signal the system has and signals the parent ignored, a window that changes
// size, a stop and a continue, output that stalls, a terminal that is not the controlling one,
// writes that fail, and standard descriptors closed with nothing to fill them.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialogue_texts.h"
#include "key_cases.h"

namespace kestrum::testing {
namespace {

constexpr std::string_view kReport = "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?";

#if defined(KESTRUM_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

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
    // A stop that does not happen (SIGTTIN, SIGTTOU) gives the terminal back for a moment; keys
    // typed in that moment would meet the user's mode.
    ASSERT_TRUE(session.wait_for_signal_taken(signal_number));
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

// Signals a parent left blocked do not disable the run: Ctrl-C breaks, a resize is followed and
// an interrupt request ends the run, each as with nothing blocked.
TEST(BlockedSignals, TheRunStillActsOnItsOwn) {
  const std::vector<int> blocked = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT, SIGTSTP};
  {
    PtySession session(kProgram, {}, {.blocked_signals = blocked});
    wait_for_run_mode(session);
    session.type("12");
    ASSERT_TRUE(session.wait_for_text("12")) << session.screen_text();
    session.type("\x03");
    const ExitResult result = session.wait_for_exit();
    ASSERT_TRUE(result.ended) << "Ctrl-C did nothing:\n" << session.screen_text();
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(session.row(kFirstPromptRow), std::string(kPrompts[0]) + "12^C");
    expect_settings_restored(session);
  }
  {
    PtySession session(kProgram, {}, {.blocked_signals = blocked});
    wait_for_run_mode(session);
    session.send_signal(SIGTERM);
    const ExitResult result = session.wait_for_exit();
    ASSERT_TRUE(result.ended) << "SIGTERM did nothing";
    EXPECT_EQ(result.status, 255);
    expect_settings_restored(session);
  }
}

// --- A terminal that is resized -----------------------------------------------------------

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, WrapAndCursorFollowTheNewSize) {
  const ResizeCase& c = GetParam();
  PtySession session(kProgram, {}, {.columns = c.from_columns});
  wait_for_run_mode(session);
  const int prompt_row = session.cursor().row;
  session.hold_replies(c.report_late);
  session.resize(25, c.to_columns);
  for (const ResizeStep& step : c.steps) {
    session.type(step.keys);
    const auto shown = [&] {
      for (std::size_t i = 0; i < step.rows.size(); ++i) {
        if (session.row(prompt_row + static_cast<int>(i)) != step.rows[i]) return false;
      }
      return session.cursor() == step.cursor;
    };
    ASSERT_TRUE(session.wait_until(shown))
        << "after " << ::testing::PrintToString(step.keys) << ":\n"
        << session.screen_text() << "cursor " << session.cursor().row << ","
        << session.cursor().column;
    session.hold_replies(false);
  }
  EXPECT_EQ(session.standard_error(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, Resize, ::testing::ValuesIn(kResizeCases),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Stop and continue ---------------------------------------------------------------------

// Stopped as a job and continued: raw mode is back, and the prompt's row, with what has been
// typed, is drawn again on a fresh row, so what the screen shows is what will be read.
struct ContinueCase {
  const char* name;
  std::string shell_lines;  // written to the terminal while the program is stopped
  bool report_late;         // the terminal answers the position query only afterwards
  int redrawn_row;          // the row it is drawn on, or the next one if a loaded machine
                            // delays the terminal's answer past the wait
};

const ContinueCase kContinueCases[] = {
    // The shell leaves the cursor at the start of row 6: the row is drawn there.
    {"AfterTheShellsLines", "\r\n[1]+  Stopped   kestrum\r\n$ fg\r\nkestrum\r\n", false, 6},
    // The terminal does not say where the cursor is: the row is drawn on the next one.
    {"WithNoReportInTime", "", true, 3},
};

void PrintTo(const ContinueCase& c, std::ostream* out) {
  *out << c.name;
}

class StopAndContinue : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(StopAndContinue, TheCurrentRowIsDrawnAgain) {
  const ContinueCase& c = GetParam();
  PtySession session(kProgram, {}, {.as_job = true});
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "12"));
  session.send_signal(SIGTSTP);
  ASSERT_TRUE(session.wait_for_stop()) << "the program did not stop";
  session.write_as_other_program(c.shell_lines);
  session.hold_replies(c.report_late);
  session.send_signal(SIGCONT);
  ASSERT_TRUE(session.wait_for_continue());
  ASSERT_TRUE(session.wait_until([&] {
    const int row = session.cursor().row;
    return (row == c.redrawn_row || row == c.redrawn_row + 1) &&
           session.row(row) == kPrompt0 + "12" && session.cursor().column == 30;
  })) << session.screen_text();
  const int redrawn_row = session.cursor().row;
  session.hold_replies(false);
  ASSERT_TRUE(session.settings_changed());
  session.type("7\r");
  ASSERT_TRUE(answer(session, 1, "0"));
  ASSERT_TRUE(answer(session, 2, "1"));
  ASSERT_TRUE(answer(session, 3, "90"));
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0) << session.screen_text();
  EXPECT_EQ(session.row(kFirstPromptRow), kPrompt0 + "12");
  EXPECT_EQ(session.row(redrawn_row), kPrompt0 + "127");
  EXPECT_EQ(session.row(redrawn_row + 5), "Resultant Vector is (127,arctan[ 1.3E+02]). Okay?")
      << session.screen_text();
  expect_settings_restored(session);
}

INSTANTIATE_TEST_SUITE_P(Table, StopAndContinue, ::testing::ValuesIn(kContinueCases),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Output that stalls -------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// A first answer of 126 characters, a number and blanks; then, on the next line, Ctrl-F and
// Ctrl-A over and over: each pair of keys echoes those 126 characters and erases them again,
// some 500 bytes of output for two of input, far more in all than any terminal buffers.
const std::string kLongAnswer = "1" + std::string(125, ' ');
std::string flood_keys() {
  std::string keys;
  for (int i = 0; i < 400; ++i)
    keys += "\x06\x01";
  return keys;
}
// From a stream every byte is a character: lines of control codes, which the reader skips
// line after line, each echoed as 125 glyphs.
std::string flood_lines() {
  std::string lines;
  for (int i = 0; i < 200; ++i)
    lines += std::string(125, '\x01') + "\n";
  return lines;
}

// Until `unread` (what the program has not read of its input) stays the same, and not 0, for a
// while: the program waits on its output and reads no more.
template <typename Unread>
bool stays_unread(Unread unread, const std::function<bool(const std::function<bool()>&)>& wait) {
  int last = -1;
  auto since = Clock::now();
  return wait([&] {
    const int now = unread();
    if (now != last) {
      last = now;
      since = Clock::now();
    }
    return now > 0 && Clock::now() - since > std::chrono::milliseconds(200);
  });
}

// The end of a run whose output waits on a terminal that has stopped reading: at once, with
// the settings back and nothing waiting for the output that cannot be delivered.
struct StalledEnd {
  const char* name;
  std::function<void(PtySession&)> act;
};

const StalledEnd kStalledEnds[] = {
    {"BreakKey", [](PtySession& s) { s.type("\x03"); }},
    {"Terminate", [](PtySession& s) { s.send_signal(SIGTERM); }},
    {"HangUp", [](PtySession& s) { s.send_signal(SIGHUP); }},
    {"Quit", [](PtySession& s) { s.send_signal(SIGQUIT); }},
};

void PrintTo(const StalledEnd& c, std::ostream* out) {
  *out << c.name;
}

class StalledTerminal : public ::testing::TestWithParam<StalledEnd> {};

TEST_P(StalledTerminal, EndsWithin1SecondWithTheSettingsBack) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  ASSERT_TRUE(answer(session, 0, kLongAnswer));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  session.pause_reading(true);
  session.type(flood_keys());
  ASSERT_TRUE(stays_unread([&] { return session.unread_input(); },
                           [&](const std::function<bool()>& c) { return session.wait_until(c); }))
      << "the program's output never waited";
  GetParam().act(session);
  const ExitResult result = session.wait_for_exit(std::chrono::seconds(1));
  ASSERT_TRUE(result.ended) << "still running a second later";
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
  expect_settings_restored(session);
  EXPECT_EQ(session.standard_error(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, StalledTerminal, ::testing::ValuesIn(kStalledEnds),
                         [](const auto& test) { return std::string(test.param.name); });

// The same with no terminal: standard output a pipe whose reader has stopped reading.
class StalledPipe : public ::testing::TestWithParam<int> {};

TEST_P(StalledPipe, EndsWithin1Second) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  fcntl(out[1], F_SETPIPE_SZ, 4096);  // the smallest a pipe holds
  const std::string input = kLongAnswer + "\n" + flood_lines();
  ASSERT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  const CapturedOutput errors("kestrum-stderr");
  ChildSetup setup;
  setup.in = in[0];
  setup.out = out[1];
  setup.err = errors.fd();
  setup.new_session = true;
  Subprocess child({kProgram}, setup);
  close(in[0]);
  close(out[1]);
  const auto unread = [&] {
    int count = 0;
    return ioctl(in[1], FIONREAD, &count) == 0 ? count : 0;
  };
  const auto wait = [&](const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + kWaitTimeout;
    while (!condition() && !child.ended() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
  };
  ASSERT_TRUE(stays_unread(unread, wait)) << "the program's output never waited";
  kill(child.pid(), GetParam());
  const ExitResult result = child.wait(std::chrono::seconds(1));
  close(in[1]);
  close(out[0]);
  ASSERT_TRUE(result.ended) << "still running a second later";
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(errors.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledPipe, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& test) { return signal_name(test.param); });

// --- A terminal that is not the controlling one --------------------------------------------

// No controlling terminal, but a terminal as standard input (setsid typed at a shell): that
// terminal is the console's, in raw mode, so each answer shows once; no signal comes from its
// keys, so Ctrl-C is the break key as code 3; and its settings come back at the end.
TEST(NonControllingTerminal, IsTheConsolesWithCtrlCAsTheBreakKey) {
  PtySession session(kProgram, {}, {.controlling = false});
  wait_for_run_mode(session);
  ASSERT_TRUE(answer(session, 0, "3"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
  EXPECT_EQ(session.row(kFirstPromptRow), std::string(kPrompts[0]) + "3");
  EXPECT_EQ(session.row(kFirstPromptRow + 1), on_screen(kPrompts[1]));
  session.type("4\x03");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(session.row(kFirstPromptRow + 1), std::string(kPrompts[1]) + "4^C");
  expect_settings_restored(session);
  EXPECT_EQ(session.standard_error(), "");
}

// --- Writes that fail ----------------------------------------------------------------------

constexpr std::string_view kFailureLead = "kestrum: cannot write to standard output: ";

// A write that fails for good ends the run at once as a hang-up does, and names the failure on
// standard error: exit status 0 means the whole dialogue reached its screen.
TEST(FailedWrites, EndTheRunAtOnceNamingTheFailure) {
  const struct {
    const char* name;
    std::function<int()> open_output;
    std::string_view reason;
  } cases[] = {
      {"a full disk", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); },
       "No space left on device"},
      {"a reader that has gone",
       [] {
         int fds[2];
         if (pipe2(fds, O_CLOEXEC) != 0) return -1;
         close(fds[0]);
         return fds[1];
       },
       "Broken pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int output = c.open_output();
    ASSERT_GE(output, 0);
    const PlainRun run = run_plain({kProgram}, "3\n0\n4\n90\n", {.output_fd = output});
    close(output);
    ASSERT_TRUE(run.exit.ended);
    EXPECT_EQ(run.exit.signal, 0);
    EXPECT_EQ(run.exit.status, 255);
    EXPECT_EQ(run.errors, std::string(kFailureLead) + std::string(c.reason) + "\n");
  }
}

// The message of a failed write reaches a terminal in raw mode as a line of its own: it starts
// at the start of a row, and what comes after it (the shell's prompt) does too.
TEST(FailedWrites, TheMessageOnTheTerminalStartsAndEndsARow) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  PtySession session(kProgram, {}, {.stdout_fd = full, .stderr_to_terminal = true});
  close(full);
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 255);
  const std::string message = std::string(kFailureLead) + "No space left on device";
  ASSERT_TRUE(session.wait_for_text(message)) << session.screen_text();
  EXPECT_EQ(session.cursor().column, 0) << session.screen_text();
  EXPECT_EQ(session.row(session.cursor().row - 1), message) << session.screen_text();
  expect_settings_restored(session);
}

// --- Descriptors --------------------------------------------------------------------------

// A standard stream that cannot be read, or was closed when the program started (and is kept
// open on /dev/null meanwhile), is named in one line on standard error, status 255: never taken
// for the end of the answers, never lost without a word.
TEST(Descriptors, FailuresOfTheStandardStreamsAreNamed) {
  const TempFolder folder;
  const std::string answers = folder.file("answers.txt");
  {
    std::ofstream out(answers);
    out << "3\n0\n4\n90\n";
  }
  const struct {
    const char* name;
    std::function<int()> open_input;  // -1: closed
    bool output_closed;
    std::string errors;
  } cases[] = {
      {"a folder as standard input (kestrum < .)",
       [] { return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }, false,
       "kestrum: cannot read standard input: Is a directory\n"},
      {"standard input open for writing only (nohup)",
       [] { return open("/dev/null", O_WRONLY | O_CLOEXEC); }, false,
       "kestrum: cannot read standard input: Bad file descriptor\n"},
      {"standard input closed", [] { return -1; }, false,
       "kestrum: cannot read standard input: Bad file descriptor\n"},
      {"standard output closed, the answers from a file",
       [&] { return open(answers.c_str(), O_RDONLY | O_CLOEXEC); }, true,
       std::string(kFailureLead) + "Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CapturedOutput errors("kestrum-stderr");
    const int input = c.open_input();
    const int output = c.output_closed ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
    ChildSetup setup;
    setup.in = input;
    setup.out = output;
    setup.err = errors.fd();
    setup.new_session = true;
    Subprocess child({kProgram}, setup);
    if (input >= 0) close(input);
    if (output >= 0) close(output);
    const ExitResult result = child.wait();
    ASSERT_TRUE(result.ended) << "still running";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(errors.text(), c.errors);
  }
}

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
// to write ends the run with 255; with standard error open, it names the closed output.
TEST(Descriptors, ClosedStandardDescriptorsAndNoNullDevice) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer build's program needs its shared libraries";
  const TempFolder root;
  std::filesystem::copy_file(kProgram, root.file("kestrum"));
  for (const bool error_open : {false, true}) {
    SCOPED_TRACE(error_open ? "standard error open" : "0, 1 and 2 closed");
    const CapturedOutput errors("kestrum-stderr");
    ChildSetup setup;  // 0 and 1 closed, and 2 unless it is given
    setup.err = error_open ? errors.fd() : -1;
    setup.new_session = true;
    setup.before_exec = [&] { confine_to(root.path()); };
    Subprocess child({"/kestrum"}, setup);
    const ExitResult result = child.wait();
    if (result.status == kNoConfinement) GTEST_SKIP() << "no chroot here: neither root nor userns";
    ASSERT_TRUE(result.ended) << "still running";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(errors.text(), error_open ? std::string(kFailureLead) + "Bad file descriptor\n" : "");
  }
}

// No descriptor left to open (at most 3 open files, or fewer than the 3 that are open):
// standard input, which is the controlling terminal, is the console's, so that raw mode, the
// break key's signal and the job control keys work as ever, the waits end for a signal without a
// wake pipe, and the settings come back.
TEST(Descriptors, NoneLeftToOpenStandardInputIsTheTerminal) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer build's program opens its shared libraries";
  for (const int limit : {3, 2, 1}) {
    SCOPED_TRACE("at most " + std::to_string(limit) + " open files");
    PtySession session(kProgram, {}, {.as_job = true, .open_files_limit = limit});
    wait_for_run_mode(session);
    ASSERT_TRUE(answer(session, 0, "3")) << session.screen_text();
    ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
    // Shown once, the line ending where it should.
    EXPECT_EQ(session.row(kFirstPromptRow), kPrompt0 + "3") << session.screen_text();
    EXPECT_EQ(session.row(kFirstPromptRow + 1), on_screen(kPrompts[1])) << session.screen_text();
    session.type("12");
    ASSERT_TRUE(session.wait_for_text(std::string(kPrompts[1]) + "12"));
    session.send_signal(SIGTSTP);
    ASSERT_TRUE(session.wait_for_stop()) << "the run did not stop";
    expect_settings_restored(session);
    session.send_signal(SIGCONT);
    ASSERT_TRUE(session.wait_until([&] { return session.settings_changed(); }));
    session.type("\x03");
    const ExitResult result = session.wait_for_exit(std::chrono::seconds(2));
    ASSERT_TRUE(result.ended) << "Ctrl-C did not end the run:\n" << session.screen_text();
    EXPECT_EQ(result.status, 255);
    EXPECT_TRUE(session.screen_contains(std::string(kPrompts[1]) + "12^C"))
        << session.screen_text();
    expect_settings_restored(session);
    EXPECT_EQ(session.standard_error(), "");
  }
}

}  // namespace
}  // namespace kestrum::testing
