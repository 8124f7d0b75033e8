// The program with no controlling terminal: answers from a pipe on standard input, the dialogue
// on standard output, with no clear-screen or cursor sequences.
#include <gtest/gtest.h>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The dialogue's output up to and including prompt `prompts` (1-4), with the answers before it
// echoed, each with its line end.
std::string dialogue_through(int prompts, const std::array<std::string_view, 4>& echoed) {
  std::string text = std::string(kTitleLine) + std::string(kLineEnd) + std::string(kRemarkLine) +
                     std::string(kLineEnd);
  for (int i = 0; i < prompts; ++i) {
    if (i > 0) {
      text += echoed[static_cast<std::size_t>(i - 1)];
      text += kLineEnd;
    }
    text += kPrompts[static_cast<std::size_t>(i)];
  }
  return text;
}

std::string full_dialogue(const std::array<std::string_view, 4>& echoed, std::string_view report) {
  std::string text = dialogue_through(4, echoed);
  for (const std::string_view line : {echoed[3], kProgressLine, report, kClosingLine}) {
    text += line;
    text += kLineEnd;
  }
  return text;
}

void expect_plain(const PlainRun& run, int status) {
  ASSERT_TRUE(run.exit.ended) << run.output;
  EXPECT_EQ(run.exit.status, status) << run.output;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "a terminal sequence";
}

// The output is `dialogue`, then the run-time error line with `code` and its line end.
void expect_error_after(const std::string& output, const std::string& dialogue, int code) {
  ASSERT_EQ(output.substr(0, dialogue.size()), dialogue);
  const std::string rest = output.substr(dialogue.size());
  ASSERT_EQ(rest.size(), 33u) << rest;
  const auto error = parse_error_line(rest.substr(0, 31));
  ASSERT_TRUE(error) << rest;
  EXPECT_EQ(error->code, code);
  EXPECT_EQ(rest.substr(31), kLineEnd);
}

class PlainComputation : public ::testing::TestWithParam<VectorCase> {};

TEST_P(PlainComputation, TranscriptOnStandardOutput) {
  const VectorCase& c = GetParam();
  std::string input;
  for (const std::string_view a : c.answers)
    input += std::string(a) + "\n";
  const PlainRun run = run_without_terminal(kProgram, input);
  expect_plain(run, c.report.empty() ? 200 : 0);
  if (!c.report.empty()) {
    EXPECT_EQ(run.output, full_dialogue(c.answers, c.report));
    return;
  }
  std::string expected = dialogue_through(4, c.answers);
  expected += std::string(c.answers[3]) + std::string(kLineEnd) + std::string(kProgressLine) +
              std::string(kLineEnd);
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
    EXPECT_EQ(run.output, full_dialogue({"3", "0", "4", "90"}, kReport));
  }
}

TEST(NoTerminal, EmptyLineAndTextAfterTheNumber) {
  const PlainRun run = run_without_terminal(kProgram, "\n3 4\n0\n4 apples\n90\n");
  expect_plain(run, 0);
  std::string expected = full_dialogue({"3 4", "0", "4 apples", "90"}, kReport);
  // The empty line's echo follows the first prompt, which is not written again.
  expected.insert(dialogue_through(1, {}).size(), kLineEnd);
  EXPECT_EQ(run.output, expected);
}

TEST(NoTerminal, EndOfInputBeforeTheLastAnswerHalts) {
  const PlainRun run = run_without_terminal(kProgram, "3\n0\n4\n");
  expect_plain(run, 255);
  EXPECT_EQ(run.output, dialogue_through(4, {"3", "0", "4"}));
}

TEST(NoTerminal, EmptyInputHaltsAtTheFirstPrompt) {
  const PlainRun run = run_without_terminal(kProgram, "");
  expect_plain(run, 255);
  EXPECT_EQ(run.output, dialogue_through(1, {}));
}

TEST(NoTerminal, BreakCodeInTheInputHalts) {
  const PlainRun run = run_without_terminal(kProgram, "3\n0\x03\n4\n90\n");
  expect_plain(run, 255);
  EXPECT_EQ(run.output, dialogue_through(2, {"3"}) + "0^C\r\n");
}

TEST(NoTerminal, BadAnswerGivesTheErrorLine) {
  const PlainRun run = run_without_terminal(kProgram, "3\nabc\n4\n90\n");
  expect_plain(run, 106);
  const std::string expected = dialogue_through(2, {"3"}) + "abc\r\n";
  expect_error_after(run.output, expected, 106);
}

}  // namespace
}  // namespace kestrum::testing
