// Whole numbers printed in decimal, in a field of blanks on the left.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numtext/captured_output.h"
#include "numtext/numtext.h"

namespace kestrum::numtext {
namespace {

// INT32_MIN is the edge case here: its magnitude, 2147483648, does not fit in a signed 32-bit
// integer, so the digits cannot come from simply negating the value.
TEST(WholeToText, PrintsSignAndDigitsOnly) {
  struct Case {
    std::int32_t value;
    const char* text;
  } const cases[] = {
      {0, "0"},
      {5, "5"},
      {-2, "-2"},
      {32767, "32767"},
      {-32768, "-32768"},
      {10, "10"},
      {-100, "-100"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whole_to_text(c.value).view(), c.text) << c.value;
  }
}

// The width is a minimum that counts the sign: -2 in 5 gets three blanks, while -12345 needs six
// columns and is written whole. A width of zero or below adds no blanks.
TEST(WriteWholeNumber, PadsOnTheLeftAndNeverCuts) {
  struct Case {
    std::int32_t value;
    int width;
    std::string written;
  } const cases[] = {
      {7, 0, "7"},         {-32768, 0, "-32768"},
      {7, 5, "    7"},     {-2, 5, "   -2"},
      {12345, 5, "12345"}, {-12345, 5, "-12345"},
      {3, -4, "3"},        {1, 70, std::string(69, ' ') + "1"},  // wider than one piece of blanks
  };
  for (const auto& c : cases) {
    testing::capture_output();
    write_whole_number(c.value, c.width);
    EXPECT_EQ(testing::captured_output(), c.written) << c.value << " in " << c.width;
  }
}

}  // namespace
}  // namespace kestrum::numtext
