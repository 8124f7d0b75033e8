// The console proper, driven through the run-time's standard channels as the program drives it.
#include "console/console.h"
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "mirrored_terminal.h"
#include "runtime/channels.h"
#include "runtime/error.h"
#include "runtime/frame.h"
#include "support/scripted_terminal.h"
#include "support/subprocess.h"

namespace kestrum::testing {
namespace {

constexpr char kPause = ScriptedTerminal::kPause;
// The error line prints the two halves as four hexadecimal digits each, 1234:0ABC. The leading
// zero of the second half shows that short values are padded.
constexpr runtime::Location kSomewhere{0x1234, 0x0ABC};

// Takes one line through the readers, its line end included.
std::string read_line() {
  // Each character is peeked, then taken. An empty peek (end of input or a pending result) returns
  // what has gathered so far, so a caller can get a line without "\r\n".
  std::string line;
  for (;;) {
    const runtime::InputChar c = runtime::next_input_char();
    if (!c) return line;
    runtime::take_input_char();
    line += static_cast<char>(*c);
    if (*c == '\n') return line;
  }
}

// Enter arrives as a lone "\r", but the reader gets "\r\n", and both characters are echoed in a
// single write.
TEST(Console, TypedLinesReachTheReadersWithEachKeyEchoedInOneWrite) {
  ScriptedTerminal t("12\r");
  console::start(t);
  EXPECT_EQ(read_line(), "12\r\n");
  EXPECT_EQ(t.writes(), (std::vector<std::string>{"1", "2", "\r\n"}));
}

TEST(Console, PeekLeavesTheCharacterForTheNextRead) {
  ScriptedTerminal t("7\r");
  console::start(t);
  EXPECT_EQ(runtime::next_input_char(), '7');
  EXPECT_EQ(runtime::next_input_char(), '7');
  runtime::take_input_char();
  EXPECT_EQ(runtime::next_input_char(), '\r');
}

// Recall copies from the same position in the line buffer, where new keys overwrite old ones.
// After "123 apples", 9 replaces the 1 and Ctrl-F adds "23 apples". Then 456 replaces 923; two
// Backspaces leave 4, and Ctrl-D brings back one character, the 5 just erased and not the older 2.
TEST(Console, RecallReachesBackAcrossLinesAndFinishLine) {
  // The recall examples: 123 then Ctrl-F; 9 then Ctrl-F; 456, two Backspaces, Ctrl-D.
  ScriptedTerminal t("123 apples\r\x06\r9\x06\r456\b\b\x04\r");
  console::start(t);
  // The peek takes nothing, so finish_line drops the whole first line. The dropped line can still
  // be recalled, as the next read shows.
  EXPECT_EQ(runtime::next_input_char(), '1');
  runtime::finish_line();
  EXPECT_EQ(read_line(), "123 apples\r\n");
  EXPECT_EQ(read_line(), "923 apples\r\n");
  EXPECT_EQ(read_line(), "45\r\n");
}

// The first Esc erases "ab", the second erases "c", and "xd" is left. In the script the key after
// "\x1b" must not be a hexadecimal digit, or the compiler would read it as part of the escape.
TEST(Console, LoneEscNeedsTheTimedWaitToBeTold) {
  // Esc then a pause erases the line; so does Esc followed at once by a key that begins no
  // sequence, which is then typed.
  ScriptedTerminal t(std::string("ab\x1b") + kPause + "c\x1bxd\r");
  console::start(t);
  EXPECT_EQ(read_line(), "xd\r\n");
}

TEST(Console, PromptReachesTheScreenInOneWriteAtTheEndOfTheStatement) {
  ScriptedTerminal t;
  console::start(t);
  runtime::write_text("Please enter ");
  runtime::write_text("a number: ");
  EXPECT_TRUE(t.writes().empty());
  runtime::end_write_statement();
  runtime::write_text("Done");
  // A line end flushes by itself; no end_write_statement follows it here.
  runtime::write_line_end();
  EXPECT_EQ(t.writes(), (std::vector<std::string>{"Please enter a number: ", "Done\r\n"}));
}

// 300 characters make pieces of 128, 128 and 44, and the first two leave before the statement
// ends. The row of 255 fills inside the second piece, which is why only the first and third are
// compared.
TEST(Console, LongStatementGoesOut128CharactersAtATime) {
  ScriptedTerminal t({}, {25, 255});
  console::start(t);
  runtime::write_text(std::string(300, 'x'));
  ASSERT_EQ(t.writes().size(), 2u);
  EXPECT_EQ(t.writes()[0], std::string(128, 'x'));
  runtime::end_write_statement();
  ASSERT_EQ(t.writes().size(), 3u);
  EXPECT_EQ(t.writes()[2], std::string(44, 'x'));
}

// Had the model kept column 3 from "abc", the row of 10 would end after seven of the y's instead
// of after all ten.
TEST(Console, ClearScreenHomesTheCursorModel) {
  ScriptedTerminal t({}, {25, 10});
  console::start(t);
  runtime::write_text("abc");
  console::clear_screen();
  runtime::write_text(std::string(10, 'y'));
  runtime::end_write_statement();
  // The pending text goes out first; after the clear, ten characters fill exactly one row.
  EXPECT_EQ(t.output(), "abc\x1b[2J\x1b[H" + std::string(10, 'y') + "\r\n");
}

// The width of 4 is narrower than "abcdef", so a row break put in by the console would show up in
// the output.
TEST(Console, NoTerminalModeSendsNoCursorOrClearingSequences) {
  ScriptedTerminal t("12\n", {25, 4}, TerminalKind::kStream);
  console::start(t);
  console::clear_screen();
  runtime::write_text("abcdef");
  runtime::write_line_end();
  EXPECT_EQ(read_line(), "12\r\n");
  // To a file a line ends with the line feed alone; the line read keeps its carriage return.
  EXPECT_EQ(t.output(), "abcdef\n12\n");
}

TEST(Console, AResizeAsksWhereTheCursorIsOnlyATerminalThatAnswers) {
  const struct {
    const char* name;
    console::ScreenControls controls;
    std::string screen;
  } cases[] = {
      {"answers", console::kTerminalControls, "x|\x1b[6n|"},
      {"cannot be asked",
       {console::kTerminalControls.clear, console::kTerminalControls.wrap, "",
        console::kTerminalControls.carriage_return},
       "x|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A child process keeps the signal and the console's state out of the other tests.
    const ChildResult r = run_in_child([&c] {
      ScriptedTerminal t;
      t.set_controls(c.controls);
      console::start(t);
      // raise returns only after the handler has run, so the resize is already noted when the text
      // is written.
      std::raise(SIGWINCH);
      runtime::write_text("x");
      runtime::end_write_statement();
      // The bar after each write makes the boundaries visible: the text and the cursor query are
      // two separate writes, text first.
      std::string writes;
      for (const std::string& w : t.writes())
        writes += w + "|";
      ::write(STDOUT_FILENO, writes.data(), writes.size());
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output, c.screen);
  }
}

// The two unread keys are "5" and "\r": neither the peek nor finish_line may fetch input while a
// result is pending.
TEST(Console, PendingResultMakesReadsAndWritesDoNothing) {
  const ChildResult r = run_in_child([] {
    ScriptedTerminal t("5\r");
    console::start(t);
    runtime::set_io_result(runtime::Error::kInvalidNumber);
    runtime::write_text("lost");
    runtime::write_line_end();
    const bool ended = !runtime::next_input_char();
    runtime::finish_line();
    const std::string report = "writes=" + std::to_string(t.writes().size()) +
                               " ended=" + std::to_string(ended) +
                               " unread=" + std::to_string(t.unread());
    ::write(STDOUT_FILENO, report.data(), report.size());
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, "writes=0 ended=1 unread=2");
}

// --- Ends of the run ------------------------------------------------------------------------

struct EndCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture. Each body is expected to
  // end the process itself; one that returned would give status 0, as in the tests above.
  void (*run)();
  int status;
  std::string screen;  // the terminal's bytes and the run-time error line, in order
};

// The loop has no exit of its own: a case that calls it finishes only when the console ends the
// run.
void read_forever() {
  for (;;) {
    read_line();
    runtime::finish_line();
  }
}

// Must stay above kEndCases, whose initializers copy it: strings in one file are built in order of
// definition.
const std::string kBreakEcho = std::string(MirroredTerminal::kDiscardMark) + "^C\r\n";
const std::string kPlainBreakEcho = std::string(MirroredTerminal::kDiscardMark) + "^C\n";

const EndCase kEndCases[] = {
    {"break during the wait for an answer",
     [] {
       MirroredTerminal t;
       t.type("12");
       t.press_break();
       // Keys typed after the break are neither echoed nor read: the expected screen stops at
       // "12".
       t.type("34\r");
       console::start(t);
       runtime::write_text("Answer: ");
       runtime::end_write_statement();
       read_forever();
     },
     255, "Answer: 12" + kBreakEcho},
    {"break found at a flush, after the text is on the screen",
     [] {
       MirroredTerminal t;
       t.type("typed ahead\r");
       console::start(t);
       // The break is pending before anything is written, yet "Adding..." still appears, because
       // it is acted on after the flush.
       std::raise(SIGINT);  // the break key
       runtime::write_text("Adding...");
       runtime::write_line_end();
       runtime::write_text("never shown");
       runtime::end_write_statement();
     },
     255, "Adding...\r\n" + kBreakEcho},
    {"break found at a flush in the middle of a statement",
     [] {
       MirroredTerminal t({25, 255});
       console::start(t);
       runtime::write_text(std::string(127, 'a'));
       // The "b" is character 128 and fills the buffer, which forces a flush. The break is acted
       // on there, so "c" is lost.
       std::raise(SIGINT);  // the break key
       runtime::write_text("bc");
     },
     255, std::string(127, 'a') + "b" + kBreakEcho},
    {"break pending while a run-time error closes the output",
     [] {
       MirroredTerminal t;
       console::start(t);
       runtime::write_text("rest of the buffer");
       std::raise(SIGINT);  // the break key
       // The pending break wins over the error: status 255 instead of 200, and no error line.
       runtime::raise_error(runtime::Error::kDivisionByZero, kSomewhere);
     },
     255, "rest of the buffer" + kBreakEcho},
    // The error line goes to the child's standard output, a pipe: a line feed ends it.
    {"run-time error with no break ends the row, then shows its line",
     [] {
       MirroredTerminal t;
       console::start(t);
       runtime::write_text("Adding...");
       runtime::raise_error(runtime::Error::kDivisionByZero, kSomewhere);
     },
     200, "Adding...\r\nRuntime error 200 at 1234:0ABC.\n"},
    {"Ctrl-C as a byte is the break key with no terminal",
     [] {
       MirroredTerminal t({25, 80}, TerminalKind::kStream);
       // The literal is split because "\x0334" would be read as one long hexadecimal escape.
       t.type(
           "12\x03"
           "34\n");
       console::start(t);
       read_forever();
     },
     255, "12" + kPlainBreakEcho},
    {"end of key input on a terminal is no answer, and ends the row",
     [] {
       MirroredTerminal t;
       // With no Enter, "12" is echoed but never becomes a line.
       t.type("12");
       console::start(t);
       read_forever();
     },
     255, "12\r\n"},
    {"end of input with no terminal ends the last line first",
     [] {
       MirroredTerminal t({25, 80}, TerminalKind::kStream);
       // The input has no line end, yet the echo gets one and read_line returns. The last line
       // feed on the screen closes the row left open by "]".
       t.type("12");
       console::start(t);
       const std::string line = read_line();
       runtime::write_text("[" + line + "]");
       runtime::end_write_statement();
       read_forever();
     },
     255, "12\n[12\n]\n"},
    {"interrupt request acted on at a flush, with no ^C, ends the row",
     [] {
       MirroredTerminal t;
       runtime::start();
       console::start(t);
       // SIGTERM would kill a process by default; here the run must exit with a status, after the
       // first flush has shown its text.
       std::raise(SIGTERM);
       runtime::write_text("shown");
       runtime::end_write_statement();
       runtime::write_text("not shown");
       runtime::end_write_statement();
     },
     255, "shown\r\n"},
};

TEST(ConsoleEnd, EachEndLeavesItsScreenAndStatus) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.name);
    const ChildResult r = run_in_child(c.run);
    // Checked apart from the status, so that a child killed by a signal is told from one that
    // exits.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.output, c.screen);
  }
}

}  // namespace
}  // namespace kestrum::testing
