// The program's channels redirected while a controlling terminal is there, each taken for what
// it is: standard input not a terminal gives the run without a terminal, and leaves the terminal
// alone; standard output not a terminal keeps the dialogue on the terminal and receives its
// plain transcript. Every end leaves the cursor at the start of a row.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

constexpr std::string_view kReport = "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?";
constexpr std::string_view kAnswers = "3\n0\n4\n90\n";

// A pipe for the program's standard input, fed by the test, that ends when the test closes it.
class InputPipe {
 public:
  InputPipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) fail("pipe2");
  }
  ~InputPipe() {
    for (const int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  InputPipe(const InputPipe&) = delete;
  InputPipe& operator=(const InputPipe&) = delete;

  int read_end() const { return fds_[0]; }
  void send(std::string_view text) {
    ASSERT_EQ(write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void end() {
    close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// A file that holds `text`, read from its start: `kestrum < answers.txt`.
class InputFile {
 public:
  explicit InputFile(std::string_view text) {
    if (write(file_.fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        lseek(file_.fd(), 0, SEEK_SET) != 0) {
      fail("write the input file");
    }
  }
  int fd() const { return file_.fd(); }

 private:
  CapturedOutput file_{"kestrum-stdin"};
};

// The last line of a transcript, without its line end.
std::string last_line(const std::string& text) {
  const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
  const std::size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

// --- Standard input not a terminal ---------------------------------------------------------

// `printf ... | kestrum` at a shell: the answers come from the pipe and the plain transcript goes
// to the terminal as standard output. The terminal keeps the user's own settings the whole time
// and is never cleared or asked where its cursor is.
TEST(InputNotATerminal, LeavesTheTerminalAlone) {
  InputPipe input;
  PtySession session(kProgram, {}, {.stdin_fd = input.read_end()});
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0]))) << session.screen_text();
  EXPECT_FALSE(session.settings_changed()) << "the terminal was put in the program's own mode";
  input.send(kAnswers);
  input.end();
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.status, 0) << session.screen_text();
  expect_settings_restored(session);
  EXPECT_EQ(session.standard_error(), "");
  EXPECT_EQ(session.received().find('\x1b'), std::string::npos) << "a terminal sequence";
  EXPECT_EQ(session.row(0), kTitleLine);
  EXPECT_EQ(session.row(kFirstPromptRow), std::string(kPrompts[0]) + "3");
  EXPECT_EQ(session.row(7), kReport);
  EXPECT_EQ(session.row(8), kClosingLine);
  EXPECT_EQ(session.cursor(), (ScreenPosition{9, 0}));
  // On a terminal a line still ends with CR LF, which the terminal's own output processing (a
  // line feed sent as CR LF) turns into CR CR LF.
  EXPECT_NE(session.received().find(std::string(kClosingLine) + "\r\r\n"), std::string::npos)
      << ::testing::PrintToString(session.received());
}

// `cat | kestrum`: Ctrl-C typed at the terminal, which echoes it as ^C itself, shows one ^C;
// sent by another process, the run shows its own.
TEST(InputNotATerminal, OneBreakMessageOnTheTerminal) {
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "Ctrl-C typed" : "SIGINT sent");
    InputPipe input;
    PtySession session(kProgram, {}, {.stdin_fd = input.read_end()});
    ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0]))) << session.screen_text();
    if (typed) {
      session.type("\x03");
    } else {
      session.send_signal(SIGINT);
    }
    const ExitResult result = session.wait_for_exit();
    ASSERT_TRUE(result.ended) << session.screen_text();
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(session.row(kFirstPromptRow), std::string(kPrompts[0]) + "^C")
        << session.screen_text();
    EXPECT_EQ(session.cursor(), (ScreenPosition{kFirstPromptRow + 1, 0}));
    expect_settings_restored(session);
  }
}

// `kestrum </dev/null` at a shell: the run ends at once, its row ended, the early end named.
TEST(InputNotATerminal, EmptyInputEndsTheRunAtOnce) {
  const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null_input, 0);
  PtySession session(kProgram, {}, {.stdin_fd = null_input});
  close(null_input);
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(session.row(kFirstPromptRow), on_screen(kPrompts[0]));
  EXPECT_EQ(session.cursor(), (ScreenPosition{kFirstPromptRow + 1, 0}));
  EXPECT_EQ(session.standard_error(), kInputEndedLine);
  expect_settings_restored(session);
  EXPECT_EQ(session.received().find('\x1b'), std::string::npos) << "a terminal sequence";
}

// `kestrum < answers.txt > out.txt` with a terminal there: the same transcript, status and
// standard error as with no terminal at all, and nothing written on the terminal.
struct AnswersCase {
  const char* name;
  std::string_view answers;
};

void PrintTo(const AnswersCase& c, std::ostream* out) {
  *out << c.name;
}

class InputAndOutputFiles : public ::testing::TestWithParam<AnswersCase> {};

TEST_P(InputAndOutputFiles, GiveTheRunWithoutATerminal) {
  const std::string_view answers = GetParam().answers;
  const PlainRun plain = run_without_terminal(kProgram, answers);
  ASSERT_TRUE(plain.exit.ended);
  const InputFile input(answers);
  PtySession session(kProgram, {}, {.stdout_to_file = true, .stdin_fd = input.fd()});
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, plain.exit.status);
  EXPECT_EQ(session.standard_output(), plain.output);
  EXPECT_EQ(session.standard_error(), plain.errors);
  EXPECT_EQ(session.received(), "") << "written on the terminal";
  expect_settings_restored(session);
}

const AnswersCase kAnswersCases[] = {
    {"Complete", kAnswers},
    {"BadAnswer", "3\nabc\n"},
    {"EndingEarly", "3\n0\n"},
    {"BreakCode", "3\n1\x03\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, InputAndOutputFiles, ::testing::ValuesIn(kAnswersCases),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Standard output not a terminal --------------------------------------------------------

// `kestrum > out.txt`: the dialogue on the terminal as ever, and in the file its plain
// transcript, the text the run without a terminal writes for the same answers: prompts, answers
// as read (edited on the terminal, they are as Enter left them), the report, or the error line,
// which the screen shows too. An end while an answer is typed keeps what was typed.
struct TranscriptCase {
  const char* name;
  std::function<void(PtySession&)> act;  // from the start
  int status;
  std::string_view same_as;  // the no-terminal input that writes the same transcript, if any
  std::string transcript;    // otherwise, the transcript itself
};

// Answers the first prompt with 3 and types `typed` at the second.
void typed_at_second_prompt(PtySession& s, std::string_view typed) {
  ASSERT_TRUE(answer(s, 0, "3"));
  ASSERT_TRUE(s.wait_for_text(on_screen(kPrompts[1])));
  s.type(typed);
  ASSERT_TRUE(s.wait_for_text(std::string(kPrompts[1]) + std::string(typed)));
}

const TranscriptCase kTranscriptCases[] = {
    {"NormalEnd",
     [](PtySession& s) {
       EXPECT_TRUE(answer_all(s, {"3", "0", "4", "90"}));
     },
     0, kAnswers, ""},
    // The erase key, Ctrl-A (clears the line) and Ctrl-F (recalls the rest of the previous one).
    {"EditedAnswers",
     [](PtySession& s) {
       EXPECT_TRUE(answer_all(s, {"35\x7f",
                                  "x\x01"
                                  "0",
                                  "45", "9\x06"}));
     },
     0, "3\n0\n45\n95\n", ""},
    {"BadAnswer",
     [](PtySession& s) {
       EXPECT_TRUE(answer(s, 0, "3"));
       EXPECT_TRUE(answer(s, 1, "abc"));
     },
     106, "3\nabc\n", ""},
    {"DivisionByZero",
     [](PtySession& s) {
       EXPECT_TRUE(answer_all(s, {"10", "0", "5", "0"}));
     },
     200, "10\n0\n5\n0\n", ""},
    {"BreakKey",
     [](PtySession& s) {
       typed_at_second_prompt(s, "12");
       s.type("\x03");
     },
     255, "3\n12\x03", ""},
    {"Terminate",
     [](PtySession& s) {
       typed_at_second_prompt(s, "12");
       s.send_signal(SIGTERM);
     },
     255, "", plain_through(2, {"3"}) + "12\n"},
    {"TerminalHungUp",
     [](PtySession& s) {
       typed_at_second_prompt(s, "12");
       s.close_master();
     },
     255, "", plain_through(2, {"3"}) + "12\n"},
};

void PrintTo(const TranscriptCase& c, std::ostream* out) {
  *out << c.name;
}

class OutputNotATerminal : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(OutputNotATerminal, ReceivesThePlainTranscript) {
  const TranscriptCase& c = GetParam();
  std::string expected = c.transcript;
  if (!c.same_as.empty()) {
    const PlainRun plain = run_without_terminal(kProgram, c.same_as);
    ASSERT_EQ(plain.exit.status, c.status) << plain.output;
    expected = plain.output;
  }
  PtySession session(kProgram, {}, {.stdout_to_file = true});
  wait_for_run_mode(session);
  c.act(session);
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.status, c.status) << session.screen_text();
  const std::string transcript = session.standard_output();
  EXPECT_EQ(transcript, expected);
  EXPECT_EQ(transcript.find('\r'), std::string::npos);
  EXPECT_EQ(session.standard_error(), "");
  if (std::string_view(c.name) == "TerminalHungUp") return;  // no screen and no settings left
  expect_settings_restored(session);
  EXPECT_EQ(session.cursor().column, 0) << session.screen_text();
  EXPECT_EQ(session.row(session.cursor().row - 1), last_line(transcript)) << session.screen_text();
  if (c.status == 106 || c.status == 200) {
    EXPECT_TRUE(parse_error_line(session.row(session.cursor().row - 1))) << session.screen_text();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OutputNotATerminal, ::testing::ValuesIn(kTranscriptCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A transcript that cannot be written ends the run as a failed write of the dialogue does, and
// the failure is named.
TEST(OutputNotATerminal, AFailedWriteEndsTheRunNamingIt) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  PtySession session(kProgram, {}, {.stdout_fd = full});
  close(full);
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(session.standard_error(),
            "kestrum: cannot write to standard output: No space left on device\n");
  expect_settings_restored(session);
}

// --- The end of the last row --------------------------------------------------------------

// An interrupt request while an answer is typed: the row is ended, and nothing else written.
class InterruptWhileTyping : public ::testing::TestWithParam<int> {};

TEST_P(InterruptWhileTyping, EndsTheRow) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(std::string(kPrompts[0]) + "12"));
  session.send_signal(GetParam());
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(session.row(kFirstPromptRow), std::string(kPrompts[0]) + "12");
  EXPECT_EQ(session.cursor(), (ScreenPosition{kFirstPromptRow + 1, 0}));
  EXPECT_TRUE(session.received().ends_with("12\r\n"))
      << ::testing::PrintToString(session.received());
  expect_settings_restored(session);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptWhileTyping, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// With no terminal at all, SIGTERM while an answer is read: the transcript's row is ended with
// what was read of it, and no end of input is named.
TEST(NoTerminalInterrupt, EndsTheTranscriptsRow) {
  InputPipe input;
  const CapturedOutput output("kestrum-stdout");
  const CapturedOutput errors("kestrum-stderr");
  ChildSetup setup;
  setup.in = input.read_end();
  setup.out = output.fd();
  setup.err = errors.fd();
  setup.new_session = true;
  Subprocess child({kProgram}, setup);
  input.send("3\n12");
  const std::string before_signal = plain_through(2, {"3"}) + "12";
  const auto deadline = std::chrono::steady_clock::now() + kWaitTimeout;
  while (output.text() != before_signal && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(output.text(), before_signal);
  kill(child.pid(), SIGTERM);
  const ExitResult result = child.wait();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(output.text(), before_signal + "\n");
  EXPECT_EQ(errors.text(), "");
}

}  // namespace
}  // namespace kestrum::testing
