// The error line names the failure point: each answer's check and the direction ratio's division
// show the locations that the program has always shown for them.
#include <gtest/gtest.h>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

TEST(ErrorLocations, EachAnswerAndTheRatioShowTheirOwn) {
  const struct Case {
    std::string_view input;
    std::string_view last_line;
  } cases[] = {
      {"abc\n", "Runtime error 106 at 00A7:00C5."},
      {"3\nabc\n", "Runtime error 106 at 00A7:00C9."},
      {"3\n0\nabc\n", "Runtime error 106 at 00A7:00CD."},
      {"3\n0\n4\nabc\n", "Runtime error 106 at 00A7:00D1."},
      {"10\n0\n5\n0\n", "Runtime error 200 at 5BF8:007C."},
  };
  for (const Case& c : cases) {
    const PlainRun run = run_without_terminal(kProgram, c.input);
    ASSERT_TRUE(run.exit.ended) << c.input;
    const std::size_t start = run.output.rfind("Runtime error ");
    ASSERT_NE(start, std::string::npos) << run.output;
    // The line without its line end, which the output decides (a line feed off a terminal).
    EXPECT_EQ(run.output.substr(start, c.last_line.size()), c.last_line) << c.input;
  }
}

}  // namespace
}  // namespace kestrum::testing
