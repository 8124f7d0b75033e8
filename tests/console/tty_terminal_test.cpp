// The real terminal's size as the console takes it, its erase key, and the bytes written where
// the terminal adds a carriage return to each line feed.
#include "tty_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrum::console {
namespace {

// Codes 127 and 8 are kept as the erase key; no setting at all, or a code that has another use
// such as Enter or Esc, gives 127.
TEST(TtyTerminal, EraseKeyFromTheSettings) {
  const struct {
    std::optional<unsigned char> found;
    unsigned char key;
  } cases[] = {{127, 127}, {8, 8}, {std::nullopt, 127}, {'\r', 127}, {27, 127}, {3, 127}};
  for (const auto& c : cases) {
    EXPECT_EQ(erase_key_of(c.found), c.key) << "VERASE " << int{c.found.value_or(0)};
  }
}

// Rows and columns are judged separately: 0 becomes the default, 25 or 80, and anything above 255
// is cut to 255, so {1, 0} gives {1, 80}.
TEST(TtyTerminal, ScreenSizeFromWhatTheTerminalReports) {
  const struct {
    platform::TerminalSize reported;
    ScreenSize expected;
  } cases[] = {
      {{40, 132}, {40, 132}}, {{0, 0}, {25, 80}}, {{300, 1000}, {255, 255}}, {{1, 0}, {1, 80}}};
  for (const auto& c : cases) {
    const ScreenSize got = screen_size_of(c.reported);
    EXPECT_EQ(got.rows, c.expected.rows);
    EXPECT_EQ(got.columns, c.expected.columns);
  }
}

// Once the terminal has added its carriage returns, it shows what the console's bytes mean:
// every line end once, and a line feed alone still keeps its column.
TEST(TtyTerminal, LineEndsWhereTheTerminalAddsTheCarriageReturn) {
  const struct {
    std::string bytes;
    std::string written;
  } cases[] = {
      {"Answer: 12\r\n", "Answer: 12\n"},
      {"abcd\r\nefgh\r\n\r\n", "abcd\nefgh\n\n"},
      {"a carriage return alone\rstays", "a carriage return alone\rstays"},
      {"a line feed alone\nkeeps its column",
       "a line feed alone\x1b"
       "Dkeeps its column"},
      {"\n\r\r\n",
       "\x1b"
       "D\r\n"},
      {"\x1b[2J\x1b[H\b \b", "\x1b[2J\x1b[H\b \b"},
  };
  char out[2 * kLongestWrite];
  for (const auto& c : cases) {
    EXPECT_EQ(for_returning_line_feeds(c.bytes, out), c.written)
        << ::testing::PrintToString(c.bytes);
  }
  const std::string feeds(kLongestWrite, '\n');
  EXPECT_EQ(for_returning_line_feeds(feeds, out).size(), 2 * kLongestWrite);
}

}  // namespace
}  // namespace kestrum::console
