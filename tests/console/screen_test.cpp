// The cursor model and the bytes it sends: wrapping at once at the last column, scrolling on the
// bottom row, backspace that stops at the first column, glyphs for codes with no effect.
#include "console/core/screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrum::console {
namespace {

// A terminal's sequences (here distinct from any character run), and a plain stream's none:
// to a file or a pipe not even the carriage return.
constexpr ScreenControls kTerminal{"<clear>", "<wrap>", "<locate>", "\r"};
constexpr ScreenControls kStream = kPlainFileControls;

struct Case {
  const char* name;
  ScreenSize size;
  ScreenControls controls;
  std::string codes;
  std::string bytes;
  int column;
  int row;
};

const Case kCases[] = {
    {"characters move right", {25, 80}, kTerminal, "ab", "ab", 2, 0},
    {"bell shows nothing and moves nothing", {25, 80}, kTerminal, "a\a", "a\a", 1, 0},
    {"backspace moves left, erasing nothing", {25, 80}, kTerminal, "ab\b", "ab\b", 1, 0},
    {"backspace in the first column moves nothing", {25, 80}, kTerminal, "\b\b", "", 0, 0},
    {"line feed keeps the column", {25, 80}, kTerminal, "ab\n", "ab\n", 2, 1},
    {"carriage return goes to the first column", {25, 80}, kTerminal, "ab\r", "ab\r", 0, 0},
    {"the last column wraps at once", {25, 4}, kTerminal, "abcd", "abcd<wrap>", 0, 1},
    {"a full row then a line end leaves an empty row",
     {25, 4},
     kTerminal,
     "abcd\r\n",
     "abcd<wrap>\r\n",
     0,
     2},
    {"backspace after a wrap stays in the first column",
     {25, 4},
     kTerminal,
     "abcd\b",
     "abcd<wrap>",
     0,
     1},
    {"line feed on the bottom row scrolls", {2, 4}, kTerminal, "\n\n\n", "\n\n\n", 0, 1},
    {"the last column of the bottom row scrolls at once",
     {2, 4},
     kTerminal,
     "\nabcd",
     "\nabcd<wrap>",
     0,
     1},
    {"codes with no effect show as glyphs",
     {25, 80},
     kTerminal,
     std::string("\x01\t\x0c\x1b\x7f\x80\x82\x00\xff", 9),
     "\u263A\u25CB\u2640\u2190\u2302\u00C7\u00E9  ",
     9,
     0},
    {"no terminal: the wrap sends no line end", {25, 4}, kStream, "abcdef\r\n", "abcdef\n", 0, 2},
    {"a plain stream to a terminal keeps the carriage return",
     {25, 80},
     kPlainTerminalControls,
     "ab\r\n",
     "ab\r\n",
     0,
     1},
};

TEST(Screen, CursorModelAndBytes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.reset(c.size, c.controls);
    TerminalBytes out;
    for (const char code : c.codes)
      screen.put(static_cast<unsigned char>(code), out);
    EXPECT_EQ(out.view(), c.bytes);
    EXPECT_EQ(screen.column(), c.column);
    EXPECT_EQ(screen.row(), c.row);
  }
}

TEST(Screen, ClearHomesTheCursorAndSendsNothingWithoutATerminal) {
  for (const ScreenControls controls : {kTerminal, kStream}) {
    Screen screen;
    screen.reset({25, 80}, controls);
    TerminalBytes out;
    for (const char code : std::string("abc\n"))
      screen.put(static_cast<unsigned char>(code), out);
    out.clear();
    screen.clear(out);
    EXPECT_EQ(out.view(), controls.clear);
    EXPECT_EQ(screen.column(), 0);
    EXPECT_EQ(screen.row(), 0);
  }
}

TEST(Screen, OneColumnScreenWrapsEveryCharacter) {
  // The narrowest screen gives the most bytes per code: glyph and wrap for every one.
  Screen screen;
  screen.reset({1, 1}, kTerminal);
  TerminalBytes out;
  for (int i = 0; i < 3; ++i)
    screen.put(0xB0, out);
  EXPECT_EQ(out.view(), "\u2591<wrap>\u2591<wrap>\u2591<wrap>");
  EXPECT_EQ(screen.row(), 0);
}

// A terminal that changes size, or whose screen other output has changed: the new size, where
// the terminal says the cursor is, and the current row drawn again.
TEST(Screen, FollowsTheTerminalAfterAResizeOrAStop) {
  const struct {
    const char* name;
    std::string before;  // codes put on an 80-column screen first
    std::optional<ScreenSize> resize;
    std::optional<CursorPosition> report;  // where the terminal put the cursor after the resize
    std::optional<CursorPosition> redraw;  // where other output left the cursor
    std::string after;                     // codes put last
    std::string bytes;                     // sent from the resize on
    CursorPosition cursor;
  } cases[] = {
      {"the wrap follows the new width",
       "Prompt: ",
       ScreenSize{25, 10},
       {},
       {},
       "ab",
       "ab<wrap>",
       {1, 0}},
      {"a narrower screen clamps the cursor",
       "Prompt: abcdef",
       ScreenSize{25, 10},
       {},
       {},
       "x",
       "x<wrap>",
       {1, 0}},
      {"a wider screen moves the wrap out",
       "abc",
       ScreenSize{25, 120},
       {},
       {},
       std::string(90, 'y'),
       std::string(90, 'y'),
       {0, 93}},
      {"fewer rows clamp the row", "\r\n\r\n\r\nab", ScreenSize{2, 80}, {}, {}, "", "", {1, 2}},
      {"the row keeps its head when cut short",
       "Prompt: abcdef",
       ScreenSize{25, 10},
       {},
       CursorPosition{9, 3},
       "",
       "\r\nPrompt: a",
       {10, 9}},
      {"a re-wrapped row keeps the tail before the cursor",
       "0123456789",
       ScreenSize{25, 4},
       CursorPosition{2, 2},
       CursorPosition{5, 3},
       "",
       "\r\n89",
       {6, 2}},
      {"text joined from the row above shows as blanks",
       "ab",
       ScreenSize{25, 80},
       CursorPosition{0, 4},
       CursorPosition{1, 0},
       "",
       "  ab",
       {1, 4}},
      {"at the start of a row the redraw needs no line end",
       "Answer: 12",
       {},
       {},
       CursorPosition{7, 0},
       "3",
       "Answer: 123",
       {7, 11}},
      {"a line feed leaves the row blank up to the cursor",
       "ab\n",
       {},
       {},
       CursorPosition{3, 5},
       "",
       "\r\n  ",
       {4, 2}},
      {"a redraw far off the screen lands on its last row",
       "ab",
       {},
       {},
       CursorPosition{200, 200},
       "",
       "\r\nab",
       {24, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.reset({25, 80}, kTerminal);
    TerminalBytes out;
    screen.put(c.before, out);
    out.clear();
    if (c.resize) screen.resize(*c.resize, c.report);
    if (c.redraw) screen.redraw_row(*c.redraw, out);
    screen.put(c.after, out);
    EXPECT_EQ(out.view(), c.bytes);
    EXPECT_EQ(screen.row(), c.cursor.row);
    EXPECT_EQ(screen.column(), c.cursor.column);
  }
}

}  // namespace
}  // namespace kestrum::console
