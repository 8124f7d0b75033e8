// The cursor model and the bytes it sends: wrapping at once at the last column, scrolling on the
// bottom row, backspace that stops at the first column, glyphs for codes with no effect.
#include "console/core/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrum::console {
namespace {

// A terminal's sequences (here distinct from any character run), and a plain stream's none.
constexpr ScreenControls kTerminal{"<clear>", "<wrap>"};
constexpr ScreenControls kStream{};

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
    {"no terminal: the wrap sends no line end", {25, 4}, kStream, "abcdef\r\n", "abcdef\r\n", 0, 2},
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

}  // namespace
}  // namespace kestrum::console
