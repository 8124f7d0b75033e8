// The cursor model and the bytes it sends: wrapping at once at the last column, scrolling on the
// bottom row, backspace that stops at the first column, glyphs for codes with no effect, and the
// echo's erase that goes back across a wrap; with the line editor, a terminal emulator's screen
// shows the line that Enter would deliver whatever is typed.
#include "console/core/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/core/line_editor.h"
#include "support/vterm_screen.h"

namespace kestrum::console {
namespace {

// A terminal's sequences (here distinct from any character run), and a plain stream's none:
// to a file or a pipe not even the carriage return.
constexpr ScreenControls kTerminal{"<clear>", "<wrap>", "<locate>", "\r", "<csi>"};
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
  for (const ScreenControls& controls : {kTerminal, kStream}) {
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

// An echo written out: a backspace code stands for an erase, every other code for a character.
Echo echo_of(std::string_view steps) {
  Echo echo;
  for (const char c : steps) {
    if (c == '\b') {
      echo.add_erase();
    } else {
      echo.add_character(static_cast<unsigned char>(c));
    }
  }
  return echo;
}

TEST(Screen, EraseGoesBackAcrossAWrap) {
  const struct {
    const char* name;
    ScreenSize size;
    ScreenControls controls;
    std::string written;  // put by the program first, as a prompt
    std::string echoed;   // then echoed, "\b" an erase
    std::string bytes;    // sent for the echo
    CursorPosition cursor;
  } cases[] = {
      {"within a row: back, blank, back", {25, 80}, kTerminal, "ab", "cd\b", "cd\b \b", {0, 3}},
      {"at the start of a wrapped row: the last column above",
       {25, 4},
       kTerminal,
       "ab",
       "cd\b",
       "cd<wrap><csi>A<csi>3C<csi>K",
       {0, 3}},
      {"and on within that row",
       {25, 4},
       kTerminal,
       "ab",
       "cd\b\b",
       "cd<wrap><csi>A<csi>3C<csi>K\b \b",
       {0, 2}},
      {"over two wrapped rows",
       {25, 3},
       kTerminal,
       "a",
       "bcdef\b\b\b\b",
       "bc<wrap>def<wrap><csi>A<csi>2C<csi>K\b \b\b \b<csi>A<csi>2C<csi>K",
       {0, 2}},
      {"never into the prompt's own row above", {25, 4}, kTerminal, "abcdef\r\n", "\b", "", {2, 0}},
      {"one column: no move to the right",
       {25, 1},
       kTerminal,
       "",
       "ab\b\b",
       "a<wrap>b<wrap><csi>A<csi>K<csi>A<csi>K",
       {0, 0}},
      {"after a scroll, as far as the screen shows the text",
       {2, 4},
       kTerminal,
       "ab",
       "cdefgh\b\b\b\b\b",
       "cd<wrap>efgh<wrap><csi>A<csi>3C<csi>K\b \b\b \b\b \b",
       {0, 0}},
      {"a plain stream never moves up", {25, 4}, kStream, "ab", "cd\b", "cd", {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.reset(c.size, c.controls);
    TerminalBytes out;
    screen.put(c.written, out);
    out.clear();
    screen.echo(echo_of(c.echoed), out);
    EXPECT_EQ(out.view(), c.bytes);
    EXPECT_EQ(screen.cursor(), c.cursor);
  }
}

// The program's own backspace stays as it is: in the first column it moves nothing, even after
// a wrap; so does an erase after a stop has drawn the row again on a fresh row, whose rows above
// are another program's output.
TEST(Screen, OnlyTheEchoGoesBackAcrossAWrap) {
  Screen screen;
  screen.reset({25, 4}, kTerminal);
  TerminalBytes out;
  screen.put("abcd\b", out);
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 0}));
  screen.put("efg", out);
  out.clear();
  screen.redraw_row({5, 0}, out);
  screen.echo(echo_of("\b\b\b\b"), out);
  EXPECT_EQ(out.view(), "efg\b \b\b \b\b \b");
  EXPECT_EQ(screen.cursor(), (CursorPosition{5, 0}));
}

// Random keys at random widths and prompt lengths, the bytes shown by a terminal emulator: after
// every key, the rows from the prompt's on show the prompt and exactly the line that Enter would
// deliver, the cursor right after it, and nothing below. The screen has rows enough for a full
// line, so that its start never scrolls away; starting low, it scrolls. Two columns at least:
// on one, the emulator keeps a wrap pending across a carriage return that does not move the
// cursor, which terminals do not.
TEST(Screen, ShowsTheLineThatEnterWouldDeliver) {
  constexpr unsigned kSeed = 20270102;
  constexpr int kRuns = 300;
  constexpr int kKeysPerRun = 400;
  const std::string kEditKeys = "\b\x13\x1b\x01\x04\x06\r";
  std::mt19937 rng(kSeed);
  const auto pick = [&rng](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(rng);
  };
  for (int run = 0; run < kRuns; ++run) {
    const int columns = pick(2, 90);
    const std::string prompt(static_cast<std::size_t>(pick(0, 2 * columns)), 'P');
    // The prompt and a full line, the line end's empty row, and the cursor's row.
    const int needed = static_cast<int>(prompt.size() + LineEditor::kMaxChars) / columns + 2;
    const int rows = std::min(255, needed + pick(0, 3));
    SCOPED_TRACE("run " + std::to_string(run) + ": " + std::to_string(rows) + "x" +
                 std::to_string(columns) + ", prompt " + std::to_string(prompt.size()));
    Screen screen;
    screen.reset({static_cast<std::uint8_t>(rows), static_cast<std::uint8_t>(columns)},
                 kTerminalControls);
    testing::VtermScreen shown(rows, columns);
    LineEditor editor;
    TerminalBytes out;
    const auto send = [&](auto&& fill) {
      out.clear();
      fill();
      shown.feed(out.view());
    };
    // Where the prompt starts, in rows, as the emulator has scrolled it.
    int prompt_row = pick(0, rows - 1);
    send([&] {
      for (int i = 0; i < prompt_row; ++i)
        screen.put("\r\n", out);
      screen.put(prompt, out);
    });
    editor.begin_line();
    std::string keys;
    for (int k = 0; k < kKeysPerRun; ++k) {
      const int kind = pick(0, 9);
      const char key = kind < 6 ? static_cast<char>(pick(' ', '~'))
                                : kEditKeys[static_cast<std::size_t>(pick(0, 6))];
      keys += key;
      Echo echo;
      const bool complete = editor.apply(key_of(static_cast<unsigned char>(key)), echo);
      send([&] { screen.echo(echo, out); });
      // The rows the text takes, as the emulator must show them.
      const std::string text = prompt + std::string(complete ? "" : editor.typed());
      const int cursor_row = prompt_row + static_cast<int>(text.size()) / columns;
      if (cursor_row >= rows) prompt_row -= cursor_row - (rows - 1);
      if (complete) {
        // The line end goes to the next row; the next prompt starts there.
        const std::string line(editor.line());
        const int end_row =
            prompt_row + static_cast<int>(prompt.size() + line.size() - 2) / columns;
        prompt_row = std::min(end_row + 1, rows - 1);
        editor.begin_line();
        send([&] { screen.put(prompt, out); });
        const int prompt_end = prompt_row + static_cast<int>(prompt.size()) / columns;
        if (prompt_end >= rows) prompt_row -= prompt_end - (rows - 1);
        continue;
      }
      const std::string typed = prompt + std::string(editor.typed());
      bool same = true;
      std::string differs;
      for (int row = prompt_row; row < rows && same; ++row) {
        const std::size_t from = static_cast<std::size_t>((row - prompt_row) * columns);
        std::string want =
            from < typed.size() ? typed.substr(from, static_cast<std::size_t>(columns)) : "";
        want.erase(want.find_last_not_of(' ') + 1);
        same = shown.row(row) == want;
        if (!same)
          differs = "row " + std::to_string(row) + ": '" + shown.row(row) + "', not '" + want + "'";
      }
      const int length = static_cast<int>(typed.size());
      const testing::ScreenPosition cursor{prompt_row + length / columns, length % columns};
      same = same && shown.cursor() == cursor;
      ASSERT_TRUE(same) << differs << "; keys " << ::testing::PrintToString(keys) << "\n"
                        << shown.text() << "\ncursor " << shown.cursor().row << ","
                        << shown.cursor().column << ", expected " << cursor.row << ","
                        << cursor.column;
    }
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
