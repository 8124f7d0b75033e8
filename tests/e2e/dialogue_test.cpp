// The whole dialogue on an 80x25 pseudo-terminal: the screen it leaves, the report lines and
// run-time errors of the computation, the answer forms, and the error locations.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

// Each test starts its own program run in a fresh PtySession, feeds it answers prompt by prompt,
// and compares the final screen row by row once the run has ended. Tables of cases drive the
// parameterised tests, while the single tests type step by step where timing or cursor position
// matters. Rows count from 0: with one line per answer, the four prompts fill rows 2 to 5, the
// progress line is row 6 and the report or error line is row 7. An answer that stops the run puts
// its error line directly under the prompt it was typed at, so expected rows depend on how far the
// dialogue got.
constexpr int kRows = 25;

// The index is not range-checked, so it must name an existing prompt. The typed text follows the
// prompt directly, so any blank between them has to come from the prompt itself.
std::string prompt_row(int index, std::string_view typed) {
  return std::string(kPrompts[static_cast<std::size_t>(index)]) + std::string(typed);
}

// Ends a run and checks what every end must leave: the exit, no sanitizer report, the
// terminal's settings as they were.
void expect_end(PtySession& session, int status) {
  // Waiting first means the status, the error output and the settings are read from a finished
  // run. The ASSERT below leaves only this helper, so a calling test still goes on to its own row
  // checks after a failure.
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended) << session.screen_text();
  EXPECT_EQ(result.status, status) << session.screen_text();
  EXPECT_EQ(session.standard_error(), "");
  expect_settings_restored(session);
}

TEST(Dialogue, NormalRunLeavesNineRowsAndTheCursorBelow) {
  PtySession session(kProgram);
  // 3 at angle 0 and 4 at angle 90 give the length 5, and the ratio shown is 3/4, printed as
  // 7.5E-01.
  ASSERT_TRUE(answer_all(session, {"3", "0", "4", "90"}));
  expect_end(session, 0);
  const std::string expected[] = {
      std::string(kTitleLine),    std::string(kRemarkLine),
      prompt_row(0, "3"),         prompt_row(1, "0"),
      prompt_row(2, "4"),         prompt_row(3, "90"),
      std::string(kProgressLine), "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?",
      std::string(kClosingLine),
  };
  for (int i = 0; i < kRows; ++i) {
    // The guard keeps the index inside the nine expected rows; rows 9 to 24 must be empty.
    EXPECT_EQ(session.row(i), i < 9 ? expected[i] : "") << "row " << i;
  }
  EXPECT_EQ(session.cursor(), (ScreenPosition{9, 0}));
}

class Computation : public ::testing::TestWithParam<VectorCase> {};

// An empty report in the table marks a case that must stop with error 200. The progress line is
// expected either way, because the error comes after it.
TEST_P(Computation, ReportsTheResultantOrStopsWithError200) {
  const VectorCase& c = GetParam();
  PtySession session(kProgram);
  ASSERT_TRUE(answer_all(session, c.answers));
  expect_end(session, c.report.empty() ? 200 : 0);
  EXPECT_EQ(session.row(6), kProgressLine);
  if (c.report.empty()) {
    const auto error = parse_error_line(session.row(7));
    ASSERT_TRUE(error) << session.screen_text();
    EXPECT_EQ(error->code, 200);
    EXPECT_EQ(session.row(8), "");
    EXPECT_EQ(session.cursor(), (ScreenPosition{8, 0}));
  } else {
    EXPECT_EQ(session.row(7), c.report);
    EXPECT_EQ(session.row(8), kClosingLine);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Computation, ::testing::ValuesIn(kVectorCases),
                         [](const auto& test) { return case_name(test.param); });

// Answers in the forms a user may type, each as typed at its prompt, and the report.
struct AnswerCase {
  const char* name;
  std::array<std::string_view, 4> lines;
  std::string_view report;
};

// Worked values: 12 and 4 at right angles give 12.65, shown as 13, with ratio 12/4. $FFFFFFFF
// counts as -1, so the length 4.12 shows as 4 and the ratio is -1/4; $5a is 90. With 32767 at 90
// and 1 at 0 the ratio is 1/32767, rounded to 3.1E-05.
const AnswerCase kAnswerCases[] = {
    {"TextAfterTheNumber",
     {"12 apples", "0", "4", "90"},
     "Resultant Vector is (13,arctan[ 3.0E+00]). Okay?"},
    {"BlanksAroundAndSigns",
     {"   +3   ", "-0", " 4", "90 "},
     "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?"},
    {"HexadecimalAllOnesIsMinusOne",
     {"$FFFFFFFF", "0", "$4", "$5a"},
     "Resultant Vector is (4,arctan[-2.5E-01]). Okay?"},
    {"SmallestWholeNumber",
     {"-32768", "90", "0", "0"},
     "Resultant Vector is (32768,arctan[ 0.0E+00]). Okay?"},
    {"LargestWholeNumber",
     {"32767", "90", "1", "0"},
     "Resultant Vector is (32767,arctan[ 3.1E-05]). Okay?"},
};

// GoogleTest finds this overload through the namespace of AnswerCase and prints the case's name in
// its messages.
void PrintTo(const AnswerCase& c, std::ostream* out) {
  *out << c.name;
}

class AnswerForms : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerForms, AreReadAsTheirNumbers) {
  const AnswerCase& c = GetParam();
  PtySession session(kProgram);
  ASSERT_TRUE(answer_all(session, c.lines));
  expect_end(session, 0);
  for (int i = 0; i < 4; ++i) {
    // Trailing blanks are cut from the expected text because a row is compared without them: "90 "
    // is expected as "90", while the leading blanks of "   +3   " stay.
    EXPECT_EQ(
        session.row(kFirstPromptRow + i),
        prompt_row(i, c.lines[static_cast<std::size_t>(i)].substr(
                          0, c.lines[static_cast<std::size_t>(i)].find_last_not_of(' ') + 1)));
  }
  EXPECT_EQ(session.row(7), c.report);
}

INSTANTIATE_TEST_SUITE_P(Table, AnswerForms, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Dialogue, SecondNumberOnTheFirstLineIsDiscarded) {
  PtySession session(kProgram);
  ASSERT_TRUE(answer(session, 0, "3 4"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  // The 4 was not taken as the next answer: the second prompt waits for a line of its own.
  EXPECT_EQ(session.row(3), on_screen(kPrompts[1]));
  // Column 26 is right after the second prompt, so nothing has been entered there yet.
  EXPECT_EQ(session.cursor(), (ScreenPosition{3, 26}));
  ASSERT_TRUE(answer(session, 1, "0"));
  ASSERT_TRUE(answer(session, 2, "4"));
  ASSERT_TRUE(answer(session, 3, "90"));
  expect_end(session, 0);
  EXPECT_EQ(session.row(2), prompt_row(0, "3 4"));
  EXPECT_EQ(session.row(7), "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?");
}

TEST(Dialogue, EmptyLinesAreNoAnswerAndThePromptIsNotRepeated) {
  PtySession session(kProgram);
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
  session.type("\r");
  // An empty line adds no text to wait for, so the cursor reaching the next row is the sign that
  // Enter was handled.
  ASSERT_TRUE(session.wait_until([&] { return session.cursor() == ScreenPosition{3, 0}; }));
  session.type("   \r");
  ASSERT_TRUE(session.wait_until([&] { return session.cursor() == ScreenPosition{4, 0}; }));
  session.type("3\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  EXPECT_EQ(session.row(2), on_screen(kPrompts[0]));
  EXPECT_EQ(session.row(3), "");
  EXPECT_EQ(session.row(4), "3");
  EXPECT_EQ(session.row(5), on_screen(kPrompts[1]));
  ASSERT_TRUE(answer(session, 1, "0"));
  ASSERT_TRUE(answer(session, 2, "4"));
  ASSERT_TRUE(answer(session, 3, "90"));
  expect_end(session, 0);
  // The two empty lines push everything after them down, so the report moves from row 7 to row 9.
  EXPECT_EQ(session.row(9), "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?");
}

// A refused answer at the first prompt: the typed line stays, the error line below it, no
// further prompt.
class RefusedAnswer : public ::testing::TestWithParam<std::string_view> {};

TEST_P(RefusedAnswer, StopsWithError106) {
  PtySession session(kProgram);
  ASSERT_TRUE(answer(session, 0, GetParam()));
  expect_end(session, 106);
  EXPECT_EQ(session.row(2), prompt_row(0, GetParam()));
  const auto error = parse_error_line(session.row(3));
  ASSERT_TRUE(error) << session.screen_text();
  EXPECT_EQ(error->code, 106);
  EXPECT_EQ(session.row(4), "");
  EXPECT_EQ(session.cursor(), (ScreenPosition{4, 0}));
}

// The last five values mark the range limits: 32768 and -32769 lie just outside -32768 to 32767,
// $FFFF is 65535 and not -1, and $100000000 needs 33 bits.
INSTANTIATE_TEST_SUITE_P(Table, RefusedAnswer,
                         ::testing::Values("abc", "12abc", "3.5", "0x10", "- 5", "$", "40000",
                                           "32768", "-32769", "$FFFF", "$100000000"),
                         [](const auto& test) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters become underscores: "3.5" gives 3_5_2. The index keeps
                           // names distinct even if two values turn into the same text.
                           std::string name;
                           for (const char c : test.param)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name + "_" + std::to_string(test.index);
                         });

// The run that stops at prompt `index` with "abc"; gives its error line's location.
std::string location_of_bad_answer(int index) {
  PtySession session(kProgram);
  for (int i = 0; i < index; ++i) {
    // Even prompts get "3" and odd ones "0", valid answers that bring the dialogue to the prompt
    // under test.
    if (!answer(session, i, i % 2 == 0 ? "3" : "0")) return "no prompt";
  }
  if (!answer(session, index, "abc")) return "no prompt";
  if (session.wait_for_exit().status != 106) return "no error 106";
  const int row = kFirstPromptRow + index;
  EXPECT_EQ(session.row(row), prompt_row(index, "abc"));
  // The error line takes row + 1, so the rows that must be empty start one below it.
  for (int r = row + 2; r < kRows; ++r)
    EXPECT_EQ(session.row(r), "") << "row " << r;
  const auto error = parse_error_line(session.row(row + 1));
  return error ? error->location : "no error line";
}

TEST(Dialogue, EachFailurePointHasItsOwnFixedLocation) {
  std::set<std::string> locations;
  for (int index = 0; index < 4; ++index) {
    const std::string location = location_of_bad_answer(index);
    ASSERT_EQ(location.size(), 9u) << location;
    locations.insert(location);
  }
  // A set drops duplicates, so four entries mean that no two prompts share a location.
  EXPECT_EQ(locations.size(), 4u);
  // Two separate runs failing at the same prompt must report the same location.
  EXPECT_EQ(location_of_bad_answer(1), location_of_bad_answer(1));

  PtySession session(kProgram);
  // Both vectors lie at angle 0, so the divisor of the ratio is 0 and the run stops in the
  // computation, at a location that must differ from those of the four prompts.
  ASSERT_TRUE(answer_all(session, {"10", "0", "5", "0"}));
  ASSERT_EQ(session.wait_for_exit().status, 200);
  const auto division = parse_error_line(session.row(7));
  ASSERT_TRUE(division);
  EXPECT_EQ(locations.count(division->location), 0u);
}

TEST(Dialogue, BreakKeyWhileAnAnswerIsTyped) {
  PtySession session(kProgram);
  ASSERT_TRUE(answer(session, 0, "3"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  session.type("12");
  // The break is sent only after "12" has been echoed, so the row is known to hold it before ^C is
  // added.
  ASSERT_TRUE(session.wait_for_text(prompt_row(1, "12")));
  session.type("\x03");
  expect_end(session, 255);
  EXPECT_EQ(session.row(3), prompt_row(1, "12^C"));
  EXPECT_EQ(session.cursor(), (ScreenPosition{4, 0}));
  for (int r = 4; r < kRows; ++r)
    EXPECT_EQ(session.row(r), "") << "row " << r;
}

}  // namespace
}  // namespace kestrum::testing
