// The line input step: read results in, each key's echo as screen bytes and the line's outcomes
// out, as the console and the fuzz target drive it.
#include "console/core/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrum::console {
namespace {

using Kind = LineInput::Step::Kind;

struct Seen {
  Kind kind;
  std::string bytes;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Each byte fed as one read, and every outcome it gives taken.
std::vector<Seen> type(LineInput& line, Screen& screen, std::string_view bytes) {
  std::vector<Seen> seen;
  for (const char c : bytes) {
    line.feed(ReadResult::of(static_cast<unsigned char>(c)));
    for (LineInput::Step step = line.next(screen); step.kind != Kind::kNeedInput;
         step = line.next(screen)) {
      seen.push_back({step.kind, std::string(step.bytes)});
    }
  }
  return seen;
}

TEST(LineInput, EachKeyGivesItsScreenBytesAndEnterTheLine) {
  LineInput line;
  Screen screen;
  screen.reset({25, 3}, kTerminalControls);
  line.reset(kDefaultEraseKey);
  line.begin_line();
  // The erase key takes one back; the third character then fills the row, so its echo wraps.
  EXPECT_EQ(type(line, screen,
                 "ab\x7f"
                 "cd\r"),
            (std::vector<Seen>{{Kind::kEcho, "a"},
                               {Kind::kEcho, "b"},
                               {Kind::kEcho, "\b \b"},
                               {Kind::kEcho, "c"},
                               {Kind::kEcho, "d\r\n"},
                               {Kind::kLine, "\r\n"}}));
  EXPECT_EQ(line.editor().line(), "acd\r\n");
}

TEST(LineInput, TheEndOfTheInputAndTheBreakKey) {
  LineInput line;
  Screen screen;
  screen.reset({25, 80}, kPlainFileControls);
  line.reset(kDefaultEraseKey);
  line.begin_line();
  // The keys a read completed and nobody took yet are dropped by the break, whose text follows
  // the screen's line ends.
  line.feed(ReadResult::of('x'));
  EXPECT_EQ(line.break_text(screen), "^C\n");
  EXPECT_EQ(line.next(screen).kind, Kind::kNeedInput);
  line.feed(ReadResult::of(ReadResult::Kind::kEnd));
  EXPECT_EQ(line.next(screen).kind, Kind::kEnded);
}

}  // namespace
}  // namespace kestrum::console
