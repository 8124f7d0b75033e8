// The console's line editor and screen on a pseudo-terminal: what typed and editing keys leave
// on the screen and in the line, the 126-character limit, the wrap at the last column and the
// scroll at the bottom row.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "dialogue_texts.h"
#include "key_cases.h"

namespace kestrum::testing {
namespace {

constexpr int kSecondPromptRow = kFirstPromptRow + 1;

// Columns a UTF-8 text takes on the screen: one per character here.
int width_of(std::string_view text) {
  int columns = 0;
  for (const char c : text)
    columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

std::string prompt_row(int index, std::string_view typed) {
  return std::string(kPrompts[static_cast<std::size_t>(index)]) + std::string(typed);
}

// Waits until prompt `index`'s row, which is `row`, shows `typed` after the prompt with the
// cursor right after it.
bool shows(PtySession& session, int row, int index, std::string_view typed) {
  const std::string expected = prompt_row(index, typed);
  const std::string trimmed = expected.substr(0, expected.find_last_not_of(' ') + 1);
  const int column = width_of(kPrompts[static_cast<std::size_t>(index)]) + width_of(typed);
  return session.wait_until([&] {
    return session.row(row) == trimmed && session.cursor() == ScreenPosition{row, column};
  });
}

class LineEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditing, ScreenAndDeliveredLine) {
  const EditCase& c = GetParam();
  PtySession session(kProgram);
  ASSERT_TRUE(answer(session, 0, "123"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  for (const Step& step : c.steps) {
    session.type(step.keys);
    ASSERT_TRUE(shows(session, kSecondPromptRow, 1, step.shown))
        << "after " << ::testing::PrintToString(std::string(step.keys)) << ":\n"
        << session.screen_text();
  }
  const std::string_view line = c.steps.back().shown;
  session.type("\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[2]))) << session.screen_text();
  EXPECT_EQ(session.row(kSecondPromptRow), prompt_row(1, line));
  // What the line held is what recall re-types on the next one.
  session.type("\x06");
  EXPECT_TRUE(shows(session, kSecondPromptRow + 1, 2, line)) << session.screen_text();
  EXPECT_EQ(session.standard_error(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, LineEditing, ::testing::ValuesIn(kEditCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Console, RecallDoesNothingOnTheFirstLine) {
  PtySession session(kProgram);
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
  session.type(
      "\x04\x06"
      "3");
  ASSERT_TRUE(shows(session, kFirstPromptRow, 0, "3")) << session.screen_text();
}

// Typed characters of the PC character set are taken and echoed as themselves; one that it
// lacks (the euro sign) and one it shows only for a control code (the smiley) are ignored.
TEST(Console, LatinLettersAreEchoedAndAreNoNumber) {
  PtySession session(kProgram);
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
  session.type("\xc3\xa9\xe2\x82\xac\xc2\xa3\xe2\x98\xba\xc3\xbc");
  ASSERT_TRUE(shows(session, kFirstPromptRow, 0, "\xc3\xa9\xc2\xa3\xc3\xbc"))
      << session.screen_text();
  session.type("\r");
  ASSERT_EQ(session.wait_for_exit().status, 106);
  const auto error = parse_error_line(session.row(kFirstPromptRow + 1));
  ASSERT_TRUE(error) << session.screen_text();
  EXPECT_EQ(error->code, 106);
}

// A key script on a narrow terminal: the keys of each step, then the rows and the cursor the
// screen must show once they have been handled (rows not named must be empty).
struct ScreenStep {
  std::string keys;
  std::vector<std::string> rows;  // from the first prompt's row down
  ScreenPosition cursor;
};

constexpr int kNarrow = 60;  // the title fits; the first prompt leaves 32 columns of its row

std::string xs(std::size_t n) {
  return std::string(n, 'x');
}

std::string zeros(std::size_t n) {
  return std::string(n, '0');
}

// The pieces of one row, joined.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces)
    text.append(piece);
  return text;
}

void run_script(PtySession& session, const std::vector<ScreenStep>& steps,
                int first_row = kFirstPromptRow) {
  for (const ScreenStep& step : steps) {
    session.type(step.keys);
    const bool shown = session.wait_until([&] {
      for (std::size_t i = 0; i + static_cast<std::size_t>(first_row) < 25; ++i) {
        const std::string want = i < step.rows.size() ? step.rows[i] : "";
        if (session.row(first_row + static_cast<int>(i)) != want) return false;
      }
      return session.cursor() == step.cursor;
    });
    ASSERT_TRUE(shown) << "after " << ::testing::PrintToString(step.keys) << ":\n"
                       << session.screen_text() << "cursor " << session.cursor().row << ","
                       << session.cursor().column;
  }
}

TEST(Console, LineTakesAtMost126Characters) {
  PtySession session(kProgram, {}, {.rows = 25, .columns = kNarrow});
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
  const std::string first = joined({kPrompts[0], "5 ", xs(30)});  // the answer is 5
  run_script(session,
             {
                 // 126 characters: 32 on the prompt's row, then 60 and 34.
                 {joined({"5 ", xs(124)}), {first, xs(60), xs(34)}, {4, 34}},
                 // A full line takes no more.
                 {"yz", {first, xs(60), xs(34)}, {4, 34}},
                 // Backspace still works at the limit; one more fits again, and no more.
                 {"\b", {first, xs(60), xs(33)}, {4, 33}},
                 {"wv", {first, xs(60), joined({xs(33), "w"})}, {4, 34}},
                 // Enter on a full line, then recall on the next: all 126 come back, the w last.
                 {"\r\x06",
                  {first, xs(60), joined({xs(33), "w"}), joined({kPrompts[1], "5 ", xs(32)}),
                   xs(60), joined({xs(31), "w"})},
                  {7, 32}},
             });
}

TEST(Console, WrapAtTheLastColumnAndBackspaceInTheFirst) {
  PtySession session(kProgram, {}, {.rows = 25, .columns = kNarrow});
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
  const std::string line = joined({"7", std::string(30, ' '), "x"});  // its x in the last column
  const std::string row = joined({kPrompts[0], line});
  run_script(session, {
                          // The cursor moves on at once, not on the next character.
                          {line, {row}, {3, 0}},
                          // Backspace in the first column erases the x in the last column of the
                          // row above, where the cursor goes.
                          {"\b", {joined({kPrompts[0], "7"})}, {2, kNarrow - 1}},
                          {"y", {joined({kPrompts[0], "7", std::string(30, ' '), "y"})}, {3, 0}},
                          // Recall on the next line shows what the line held.
                          {"\r\x06",
                           {joined({kPrompts[0], "7", std::string(30, ' '), "y"}), "",
                            joined({kPrompts[1], "7", std::string(30, ' '), "y"})},
                           {4, 58}},
                      });
}

// Erasing over the rows a line has wrapped onto, as many as there are: what the screen shows is
// what the line holds, which recall on the next line types again.
TEST(Console, EraseGoesBackOverWrappedRows) {
  const struct {
    const char* name;
    int columns;
    int first_row;  // of the first prompt: the title takes two rows of 40 columns
    std::vector<ScreenStep> steps;
  } cases[] = {
      {"sixty 7s then 59 Backspaces at 80 columns",
       80,
       kFirstPromptRow,
       {{std::string(60, '7'),
         {joined({kPrompts[0], std::string(52, '7')}), std::string(8, '7')},
         {3, 8}},
        {std::string(59, '\b'), {joined({kPrompts[0], "7"})}, {2, 29}},
        {"\r\x06", {joined({kPrompts[0], "7"}), joined({kPrompts[1], "7"})}, {3, 27}}}},
      {"into the row above and typing again at 40 columns",
       40,
       kFirstPromptRow + 1,
       {{zeros(12) + "345", {joined({kPrompts[0], zeros(12)}), "345"}, {4, 3}},
        {"\b\b\b\b", {joined({kPrompts[0], zeros(11)})}, {3, 39}},
        {"9", {joined({kPrompts[0], zeros(11), "9"})}, {4, 0}},
        {"\r\x06",
         {joined({kPrompts[0], zeros(11), "9"}), "", joined({kPrompts[1], zeros(11), "9"})},
         {5, 38}}}},
      {"Esc and Ctrl-A clear every row",
       40,
       kFirstPromptRow + 1,
       {{digits(0, 60),
         {joined({kPrompts[0], digits(0, 12)}), digits(12, 52), digits(52, 60)},
         {5, 8}},
        {"\x1b", {std::string(kPrompts[0].substr(0, kPrompts[0].size() - 1))}, {3, 28}},
        {digits(0, 60) + "\x01",
         {std::string(kPrompts[0].substr(0, kPrompts[0].size() - 1))},
         {3, 28}},
        {"5", {joined({kPrompts[0], "5"})}, {3, 29}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession session(kProgram, {}, {.rows = 25, .columns = c.columns});
    ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
    ASSERT_EQ(session.cursor().row, c.first_row) << session.screen_text();
    run_script(session, c.steps, c.first_row);
  }
}

TEST(Console, BottomRowScrollsOnASmallTerminal) {
  constexpr int kRows = 6;
  PtySession session(kProgram, {}, {.rows = kRows, .columns = kNarrow});
  ASSERT_TRUE(answer(session, 0, "3"));
  ASSERT_TRUE(answer(session, 1, "0"));
  ASSERT_TRUE(answer(session, 2, "4"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[3])));
  ASSERT_EQ(session.row(kRows - 1), on_screen(kPrompts[3]));
  // A character in the last column of the bottom row scrolls at once.
  const std::string line = joined({"90", std::string(31, ' '), "q"});  // q in the last column
  const std::string full_row = joined({kPrompts[3], line});
  session.type(line);
  ASSERT_TRUE(session.wait_until([&] {
    return session.row(kRows - 2) == full_row && session.cursor() == ScreenPosition{kRows - 1, 0};
  })) << session.screen_text();
  EXPECT_EQ(session.row(0), kRemarkLine);
  session.type("\r");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
  // The full row and its line end leave an empty row; the rest scrolled up below it.
  const std::string expected[kRows] = {full_row,
                                       "",
                                       std::string(kProgressLine),
                                       "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?",
                                       std::string(kClosingLine),
                                       ""};
  for (int i = 0; i < kRows; ++i)
    EXPECT_EQ(session.row(i), expected[i]) << "row " << i;
  EXPECT_EQ(session.cursor(), (ScreenPosition{kRows - 1, 0}));
  expect_settings_restored(session);
}

// A line that scrolled the screen as it wrapped is erased back into the row above, which the
// scroll has moved up with it.
TEST(Console, EraseAfterAScrollGoesBackIntoTheRowAbove) {
  constexpr int kRows = 6;
  PtySession session(kProgram, {}, {.rows = kRows, .columns = 80});
  ASSERT_TRUE(answer(session, 0, "3"));
  ASSERT_TRUE(answer(session, 1, "0"));
  ASSERT_TRUE(answer(session, 2, "4"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[3])));
  ASSERT_EQ(session.cursor().row, kRows - 1);
  session.type("9" + xs(59));
  ASSERT_TRUE(session.wait_until([&] {
    return session.cursor() == ScreenPosition{kRows - 1, 6};
  })) << session.screen_text();
  session.type(std::string(59, '\b'));
  ASSERT_TRUE(session.wait_until([&] {
    return session.row(kRows - 2) == joined({kPrompts[3], "9"}) && session.row(kRows - 1).empty() &&
           session.cursor() == ScreenPosition{kRows - 2, 27};
  })) << session.screen_text();
  session.type("0\r");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(session.screen_contains("Resultant Vector is (5,arctan[ 7.5E-01]). Okay?"))
      << session.screen_text();
}

}  // namespace
}  // namespace kestrum::testing
