// The program's answers are 16-bit: a readable value outside that range is refused.
#include <gtest/gtest.h>

#include <string>

#include "numtext/numtext.h"
#include "numtext/read_outcome.h"
#include "numtext/string_input.h"
#include "runtime/channels.h"

namespace kestrum::numtext {
namespace {

using testing::outcome;

constexpr int kInvalid = 106;

// The CR LF ends the line and gives the read a character to stop at. The braces widen the answer
// to 32 bits and would not compile if read_answer gave a wider type.
std::string answer_from(const std::string& line) {
  return testing::read_outcome([&] { testing::bind_string_input(line + "\r\n"); },
                               [] { return std::int32_t{read_answer()}; });
}

// The range applies to the 32-bit value, not to its low 16 bits: $FFFF is 65535 and is refused,
// while $FFFFFFFF is -1 and fits.
TEST(ReadAnswer, AcceptsExactlyTheSixteenBitRange) {
  struct Case {
    const char* line;
    std::int32_t value;  // 0 when refused
    int result;
  } const cases[] = {
      {"32767", 32767, 0},    {"-32768", -32768, 0},  {"$7FFF", 32767, 0},
      {"-$8000", -32768, 0},  {"$FFFFFFFF", -1, 0},   {"$FFFF8000", -32768, 0},
      {"40000", 0, kInvalid}, {"32768", 0, kInvalid}, {"-32769", 0, kInvalid},
      {"$FFFF", 0, kInvalid}, {"$8000", 0, kInvalid}, {"100000", 0, kInvalid},
      {"abc", 0, kInvalid},   {"-0", 0, 0},
  };
  for (const auto& c : cases) {
    // An accepted answer leaves the CR unread; a refusal leaves its result pending, which hides
    // it.
    const int next = c.result == 0 ? '\r' : testing::kNoNext;
    EXPECT_EQ(answer_from(c.line), outcome(c.value, c.result, next)) << c.line;
  }
}

// A code 26 (a character of a line from a stream) ends a token, but before any it leaves the
// answer without one, which is refused rather than taken as 0.
TEST(ReadAnswer, AnAnswerWithNoTokenIsRefused) {
  EXPECT_EQ(answer_from("\x1a"
                        "5"),
            outcome(0, kInvalid, testing::kNoNext));
  EXPECT_EQ(answer_from("  \x1a"), outcome(0, kInvalid, testing::kNoNext));
  EXPECT_EQ(answer_from("5\x1a"), outcome(5, 0, 0x1a));
}

}  // namespace
}  // namespace kestrum::numtext
