// The program with no controlling terminal: answers from a pipe on standard input, the dialogue
// on standard output as a plain transcript, with no clear-screen or cursor sequences and lines
// ended by a line feed alone.
#include <gtest/gtest.h>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

void expect_plain(const PlainRun& run, int status) {
  ASSERT_TRUE(run.exit.ended) << run.output;
  EXPECT_EQ(run.exit.status, status) << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "a terminal sequence";
  EXPECT_EQ(run.output.find('\r'), std::string::npos) << "a carriage return";
}

// The output is `dialogue`, then the run-time error line with `code` and its line end: still
// 31 characters.
void expect_error_after(const std::string& output, const std::string& dialogue, int code) {
  ASSERT_EQ(output.substr(0, dialogue.size()), dialogue);
  const std::string rest = output.substr(dialogue.size());
  ASSERT_EQ(rest.size(), 32u) << rest;
  const auto error = parse_error_line(rest.substr(0, 31));
  ASSERT_TRUE(error) << rest;
  EXPECT_EQ(error->code, code);
  EXPECT_EQ(rest.substr(31), kPlainLineEnd);
}

class PlainComputation : public ::testing::TestWithParam<VectorCase> {};

TEST_P(PlainComputation, TranscriptOnStandardOutput) {
  const VectorCase& c = GetParam();
  std::string input;
  for (const std::string_view a : c.answers)
    input += std::string(a) + "\n";
  const PlainRun run = run_without_terminal(kProgram, input);
  expect_plain(run, c.report.empty() ? 200 : 0);
  EXPECT_EQ(run.errors, "");
  if (!c.report.empty()) {
    EXPECT_EQ(run.output, plain_dialogue(c.answers, c.report));
    return;
  }
  std::string expected = plain_through(4, c.answers);
  expected += std::string(c.answers[3]) + std::string(kPlainLineEnd) + std::string(kProgressLine) +
              std::string(kPlainLineEnd);
  expect_error_after(run.output, expected, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, PlainComputation, ::testing::ValuesIn(kVectorCases),
                         [](const auto& test) { return case_name(test.param); });

constexpr std::string_view kReport = "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?";

// Each form of Enter ends one line; none of them makes an empty line of its own.
TEST(NoTerminal, LineEnds) {
  for (const std::string_view input :
       {"3\r\n0\r\n4\r\n90\r\n", "3\r0\r4\r90\r", "3\n0\r\n4\r90\n", "3\n0\n4\n90"}) {
    const PlainRun run = run_without_terminal(kProgram, input);
    SCOPED_TRACE(::testing::PrintToString(std::string(input)));
    expect_plain(run, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, plain_dialogue({"3", "0", "4", "90"}, kReport));
  }
}

// "--" alone ends the options and leaves no argument: the dialogue runs.
TEST(NoTerminal, TheEndOfOptionsAloneRunsTheDialogue) {
  const PlainRun run = run_plain({kProgram, "--"}, "3\n0\n4\n90\n");
  expect_plain(run, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, plain_dialogue({"3", "0", "4", "90"}, kReport));
}

TEST(NoTerminal, EmptyLineAndTextAfterTheNumber) {
  const PlainRun run = run_without_terminal(kProgram, "\n3 4\n0\n4 apples\n90\n");
  expect_plain(run, 0);
  std::string expected = plain_dialogue({"3 4", "0", "4 apples", "90"}, kReport);
  // The empty line's echo follows the first prompt, which is not written again.
  expected.insert(plain_through(1, {}).size(), std::string(kPlainLineEnd));
  EXPECT_EQ(run.output, expected);
}

// Where the input ends: before the dialogue is complete the run halts with 255, its last row
// ended and one line on standard error saying why; a last answer without a line end still
// counts, and a break code ends the run as the break key, not as an end of input.
struct InputEndCase {
  const char* name;
  std::string_view input;
  int status;
  std::string output;
  std::string_view errors;
};

const InputEndCase kInputEndCases[] = {
    {"Empty", "", 255, plain_through(1, {}) + "\n", kInputEndedLine},
    {"BeforeTheLastAnswer", "3\n0\n4\n", 255, plain_through(4, {"3", "0", "4"}) + "\n",
     kInputEndedLine},
    {"AfterAnAnswerWithoutALineEnd", "3\n0", 255, plain_through(3, {"3", "0"}) + "\n",
     kInputEndedLine},
    {"AfterALastAnswerWithoutALineEnd", "3\n0\n4\n90", 0,
     plain_dialogue({"3", "0", "4", "90"}, kReport), ""},
    {"AfterABreakCode", "3\n0\x03\n4\n90\n", 255, plain_through(2, {"3"}) + "0^C\n", ""},
};

void PrintTo(const InputEndCase& c, std::ostream* out) {
  *out << c.name;
}

class InputEnd : public ::testing::TestWithParam<InputEndCase> {};

TEST_P(InputEnd, HaltsNamingAnEarlyEnd) {
  const InputEndCase& c = GetParam();
  const PlainRun run = run_without_terminal(kProgram, c.input);
  expect_plain(run, c.status);
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(run.errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Table, InputEnd, ::testing::ValuesIn(kInputEndCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(NoTerminal, BadAnswerGivesTheErrorLine) {
  const PlainRun run = run_without_terminal(kProgram, "3\nabc\n4\n90\n");
  expect_plain(run, 106);
  EXPECT_EQ(run.errors, "");
  const std::string expected = plain_through(2, {"3"}) + "abc\n";
  expect_error_after(run.output, expected, 106);
}

// Answers from a stream are read exactly as written, or refused at that answer: a character with
// no code of its own stands as one that no answer holds, a line longer than a line can be is
// refused whole, and a control code is a character of the line, shown as its glyph.
struct StreamAnswerCase {
  const char* name;
  std::string input;
  std::string shown;          // the transcript up to the error line, or the whole of it
  std::string_view location;  // of the error line; empty for a run that ends normally
};

const std::string kPlainDialogue = plain_dialogue({"3", "0", "4", "90"}, kReport);

const StreamAnswerCase kStreamAnswerCases[] = {
    {"MinusSignFromAWebPage", "\u22125\n0\n4\n90\n", plain_through(1, {}) + "?5\n", "00A7:00C5"},
    {"FullWidthDigit", "\uFF13\n0\n4\n90\n", plain_through(1, {}) + "?\n", "00A7:00C5"},
    {"FullWidthDigitOnTheSecondAnswer", "3\n\uFF10\n4\n90\n", plain_through(2, {"3"}) + "?\n",
     "00A7:00C9"},
    {"Latin1Byte", "3\xe9\n0\n4\n90\n", plain_through(1, {}) + "3?\n", "00A7:00C5"},
    {"LongerThanALine", std::string(130, '0') + "3\n0\n4\n90\n",
     plain_through(1, {}) + std::string(126, '0') + "\n", "00A7:00C5"},
    {"BlanksLongerThanALine", std::string(126, ' ') + "3\n0\n4\n90\n",
     plain_through(1, {}) + std::string(126, ' ') + "\n", "00A7:00C5"},
    {"CodeTwentySixBeforeTheAnswer",
     "\x1a"
     "3\n0\n4\n90\n",
     plain_through(1, {}) + "\u2192"
                            "3\n",
     "00A7:00C5"},
    {"AFullLineIsRead", std::string(125, ' ') + "3\n0\n4\n90\n",
     plain_dialogue({std::string(125, ' ') + "3", "0", "4", "90"}, kReport), ""},
    {"CtrlAIsACharacter", "3\x01\n0\n4\n90\n", plain_dialogue({"3\u263A", "0", "4", "90"}, kReport),
     ""},
    {"CtrlSAndBackspaceAreCharacters", "3\x13\b\n0\n4\n90\n",
     plain_dialogue({"3\u203C\u25D8", "0", "4", "90"}, kReport), ""},
    {"EscIsACharacter", "3\x1b\n0\n4\n90\n", plain_dialogue({"3\u2190", "0", "4", "90"}, kReport),
     ""},
};

void PrintTo(const StreamAnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class StreamAnswer : public ::testing::TestWithParam<StreamAnswerCase> {};

TEST_P(StreamAnswer, ReadAsWrittenOrRefused) {
  const StreamAnswerCase& c = GetParam();
  const PlainRun run = run_without_terminal(kProgram, c.input);
  expect_plain(run, c.location.empty() ? 0 : 106);
  EXPECT_EQ(run.errors, "");
  if (c.location.empty()) {
    EXPECT_EQ(run.output, c.shown);
    return;
  }
  expect_error_after(run.output, c.shown, 106);
  const auto error = parse_error_line(run.output.substr(c.shown.size(), 31));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->location, c.location);
}

INSTANTIATE_TEST_SUITE_P(Table, StreamAnswer, ::testing::ValuesIn(kStreamAnswerCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kestrum::testing
