// Reading one answer, character by character, over a fake input that can end or give code 26.
#include <gtest/gtest.h>

#include <string>

#include "numtext/numtext.h"
#include "numtext/read_outcome.h"
#include "numtext/string_input.h"
#include "runtime/channels.h"

namespace kestrum::numtext {
namespace {

using testing::outcome;

constexpr int kNone = testing::kNoNext;
constexpr int kInvalid = 106;

std::string read_from(const std::string& input) {
  return testing::read_outcome([&] { testing::bind_string_input(input); }, read_whole_number);
}

struct ReadCase {
  std::string input;
  std::string expected;
};

TEST(ReadWholeNumber, SkipsSeparatorsCollectsAndStopsAtTheRightCharacter) {
  const std::string thirty_one_zeros(31, '0');
  const ReadCase cases[] = {
      {"12\r\n", outcome(12, 0, '\r')},
      {"   -7   \r\n", outcome(-7, 0, ' ')},
      {"12 apples\r\n", outcome(12, 0, ' ')},
      {"\r\n\r\n7\r\n", outcome(7, 0, '\r')},
      // Every code 0 to 32 but 26 is passed over, 127 and above are token characters.
      {std::string("\0\t\x01\x1b\x1f \x0c"
                   "5\r\n",
                   10),
       outcome(5, 0, '\r')},
      {"42", outcome(42, 0, kNone)},   // the input may end right after a token
      {"42\x1a", outcome(42, 0, 26)},  // code 26 ends a token and stays unread
      {"4\x7f"
       "2\r\n",
       outcome(0, kInvalid, kNone)},
      {"\xb1\r\n", outcome(0, kInvalid, kNone)},
      // The 33rd character stays unread whatever it is, even a digit or a blank's absence.
      {thirty_one_zeros + "12\r\n", outcome(1, 0, '2')},
      {std::string(32, '0') + "x\r\n", outcome(0, 0, 'x')},
      {std::string(32, '5') + "\r\n", outcome(0, kInvalid, kNone)},
      {"$" + std::string(31, '0') + "1", outcome(0, 0, '1')},
      {"- 5\r\n", outcome(0, kInvalid, kNone)},
      {"12abc\r\n", outcome(0, kInvalid, kNone)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_from(c.input), c.expected) << ::testing::PrintToString(c.input);
  }
}

TEST(ReadWholeNumber, EndOfInputOrCode26BeforeATokenGivesZeroWithoutAResult) {
  EXPECT_EQ(read_from(""), outcome(0, 0, kNone));
  EXPECT_EQ(read_from("  \r\n  "), outcome(0, 0, kNone));
  EXPECT_EQ(read_from(" \x1a"
                      "5\r\n"),
            outcome(0, 0, 26));
  EXPECT_EQ(read_from("\x1a"), outcome(0, 0, 26));
}

TEST(ReadWholeNumber, ReadsNothingWhileAResultIsPending) {
  std::size_t taken = 1;
  const auto quiet = testing::read_outcome(
      [] {
        testing::bind_string_input("5\r\n");
        runtime::set_io_result(runtime::Error::kInvalidNumber);
      },
      [&] {
        const std::int32_t value = read_whole_number();
        taken = testing::string_input_taken();
        return value;
      });
  EXPECT_EQ(quiet, outcome(0, kInvalid, kNone));
  EXPECT_EQ(taken, 0u);
}

}  // namespace
}  // namespace kestrum::numtext
