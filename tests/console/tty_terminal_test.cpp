// The real terminal's size as the console takes it, and its erase key.
#include "tty_terminal.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrum::console
