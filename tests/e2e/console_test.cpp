// The console's line editor and screen on a pseudo-terminal: what typed and editing keys leave
// on the screen and in the line, the 126-character limit, the wrap at the last column and the
// scroll at the bottom row.
#include <gtest/gtest.h>

#include <vector>

#include "dialogue_texts.h"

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

// `head`, `blanks` blanks, then `tail`: a typed line whose last character lands in a known column.
std::string spaced(std::string_view head, std::size_t blanks, std::string_view tail) {
  std::string text(head);
  text.append(blanks, ' ');
  text.append(tail);
  return text;
}

struct Step {
  std::string_view keys;
  std::string_view shown;  // the line after the second prompt once the keys have been handled
};

struct EditCase {
  const char* name;
  std::vector<Step> steps;  // the last one's text is also what Enter delivers
};

// Each case edits the second answer; the first was "123", which recall finds in the buffer.
const EditCase kEditCases[] = {
    {"Backspace", {{"456", "456"}, {"\b", "45"}}},
    {"EraseKey", {{"456", "456"}, {"\x7f", "45"}}},
    {"CtrlS", {{"456", "456"}, {"\x13", "45"}}},
    {"CtrlAClearsTheLine", {{"456", "456"}, {"\x01", ""}, {"7", "7"}}},
    {"LoneEscClearsTheLine", {{"456", "456"}, {"\x1b", ""}, {"7", "7"}}},
    {"EditingAnEmptyLineDoesNothing", {{"\b\x7f\x13\x01", ""}, {"8", "8"}}},
    {"CtrlFRecallsThePreviousLine", {{"\x06", "123"}}},
    {"CtrlFAfterATypedCharacter", {{"9", "9"}, {"\x06", "923"}}},
    {"CtrlDRecallsOneErasedCharacter", {{"456", "456"}, {"\b\b", "4"}, {"\x04", "45"}}},
    {"RecallStopsAtThePreviousLineEnd", {{"456\b\b", "4"}, {"\x04\x04\x04\x04\x06", "456"}}},
    {"IgnoredKeys",
     {{"4", "4"},
      {"\t\x1a\n\x1b[A\x1b[B\x1b[1;5C\x1b[15~\x1bOP\x1bx\x1b[H\x1b[3~", "4"},
      {"5", "45"}}},
    {"SmileyIsIgnored", {{"4\xe2\x98\xba", "4"}, {"5", "45"}}},
};

void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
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

TEST(Console, LineTakesAtMost126Characters) {
  PtySession session(kProgram);
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
  // 126 characters: the prompt's row is filled and 74 columns of the next one.
  const std::string line = spaced("5", 124, "x");
  session.type(line + "yz");
  ASSERT_TRUE(session.wait_until([&] { return session.cursor() == ScreenPosition{3, 74}; }));
  // Backspace still works at the limit; one more character fits again, and no more.
  session.type("\b");
  ASSERT_TRUE(session.wait_until([&] { return session.row(3).empty(); }));
  session.type("wv");
  ASSERT_TRUE(session.wait_until([&] { return session.row(3) == spaced("", 73, "w"); }));
  EXPECT_EQ(session.cursor(), (ScreenPosition{3, 74}));
  session.type("\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  EXPECT_EQ(session.row(4), on_screen(kPrompts[1]));
  // Recall shows the stored line: 126 characters with the w last, none of the ignored keys.
  session.type("\x06");
  ASSERT_TRUE(session.wait_until([&] {
    return session.cursor() == ScreenPosition{5, 72};
  })) << session.screen_text();
  EXPECT_EQ(session.row(5), spaced("", 71, "w"));
  for (int row = 2; row <= 5; ++row) {
    EXPECT_EQ(session.row(row).find_first_of("vxyz"), std::string::npos) << "row " << row;
  }
}

TEST(Console, WrapAtTheLastColumnAndBackspaceInTheFirst) {
  PtySession session(kProgram);
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
  const std::string line = spaced("7", 50, "x");  // its x in the last column
  session.type(line);
  // The cursor moves on at once, not on the next character.
  ASSERT_TRUE(session.wait_until([&] {
    return session.cursor() == ScreenPosition{3, 0};
  })) << session.screen_text();
  EXPECT_EQ(session.row(2), prompt_row(0, line));
  session.type("\b");
  session.type("y");
  ASSERT_TRUE(session.wait_until([&] { return session.row(3) == "y"; })) << session.screen_text();
  // The x left the line but not the screen.
  EXPECT_EQ(session.row(2), prompt_row(0, line));
  EXPECT_EQ(session.cursor(), (ScreenPosition{3, 1}));
  session.type("\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1])));
  EXPECT_EQ(session.row(4), on_screen(kPrompts[1]));
  session.type("\x06");
  EXPECT_TRUE(shows(session, 4, 1, spaced("7", 50, "y"))) << session.screen_text();
}

TEST(Console, BottomRowScrollsOnASmallTerminal) {
  constexpr int kRows = 6;
  PtySession session(kProgram, {}, {.rows = kRows, .columns = 80});
  ASSERT_TRUE(answer(session, 0, "3"));
  ASSERT_TRUE(answer(session, 1, "0"));
  ASSERT_TRUE(answer(session, 2, "4"));
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[3])));
  ASSERT_EQ(session.row(kRows - 1), on_screen(kPrompts[3]));
  // A character in the last column of the bottom row scrolls at once.
  const std::string line = spaced("90", 51, "q");
  session.type(line);
  ASSERT_TRUE(session.wait_until([&] { return session.row(kRows - 2) == prompt_row(3, line); }))
      << session.screen_text();
  EXPECT_EQ(session.cursor(), (ScreenPosition{kRows - 1, 0}));
  EXPECT_EQ(session.row(0), kRemarkLine);
  session.type("\r");
  const ExitResult result = session.wait_for_exit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
  // The full row and its line end leave an empty row; the rest scrolled up below it.
  const std::string expected[kRows] = {
      prompt_row(3, line),        "",
      std::string(kProgressLine), "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?",
      std::string(kClosingLine),  ""};
  for (int i = 0; i < kRows; ++i)
    EXPECT_EQ(session.row(i), expected[i]) << "row " << i;
  EXPECT_EQ(session.cursor(), (ScreenPosition{kRows - 1, 0}));
  EXPECT_EQ(settings_difference(session.settings_before(), session.settings_now()), "");
}

}  // namespace
}  // namespace kestrum::testing
