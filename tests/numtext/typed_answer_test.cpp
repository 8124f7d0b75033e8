// Answers typed at the console, line by line, as the dialogue reads them.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "numtext/numtext.h"
#include "numtext/read_outcome.h"
#include "runtime/channels.h"
#include "runtime/frame.h"
#include "support/scripted_terminal.h"

namespace kestrum::numtext {
namespace {

using testing::outcome;

constexpr int kInvalid = 106;

// The keys of a line end with Enter (13); the console hands the line on with CR LF.
std::string typed(const std::string& keys) {
  testing::ScriptedTerminal terminal(keys);
  return testing::read_outcome([&] { console::start(terminal); }, read_whole_number);
}

TEST(TypedAnswer, ReadsTheFirstTokenOfTheLine) {
  const struct Case {
    std::string keys;
    std::string expected;
  } cases[] = {
      {"12\r", outcome(12, 0, '\r')},
      {"   -7   \r", outcome(-7, 0, ' ')},
      {"+5\r", outcome(5, 0, '\r')},
      {"12 apples\r", outcome(12, 0, ' ')},
      {"\r7\r", outcome(7, 0, '\r')},  // the empty line is passed over
      {"   \r\r7\r", outcome(7, 0, '\r')},
      {"$ff\r", outcome(255, 0, '\r')},
      {"-$10\r", outcome(-16, 0, '\r')},
      {std::string(31, '0') + "12\r", outcome(1, 0, '2')},
      {"12abc\r", outcome(0, kInvalid, testing::kNoNext)},
      {"- 5\r", outcome(0, kInvalid, testing::kNoNext)},
      {"$\r", outcome(0, kInvalid, testing::kNoNext)},
      {"2147483648\r", outcome(0, kInvalid, testing::kNoNext)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typed(c.keys), c.expected) << ::testing::PrintToString(c.keys);
  }
}

// After "3 4" and finish line, the next answer comes from a line of its own: the 4 is lost.
TEST(TypedAnswer, FinishLineDiscardsWhatFollowsTheAnswer) {
  testing::ScriptedTerminal terminal("3 4\r5\r");
  std::int32_t first = 0;
  const auto second = testing::read_outcome(
      [&] {
        console::start(terminal);
        first = read_whole_number();
        runtime::finish_line();
      },
      read_whole_number);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, outcome(5, 0, '\r'));
}

}  // namespace
}  // namespace kestrum::numtext
