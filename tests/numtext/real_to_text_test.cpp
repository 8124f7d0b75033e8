// Reals printed in the scientific form.
#include <gtest/gtest.h>

#include <string>

#include "numtext/captured_output.h"
#include "numtext/numtext.h"
#include "real/real.h"
#include "support/mpfr_real.h"
#include "support/real_values.h"

namespace kestrum::numtext {
namespace {

using real::Real;

// Divides in the real arithmetic, so a case such as 1/3 starts from the quotient as that
// arithmetic rounds it, not from a decimal string.
Real quotient(int a, int b) {
  return real::div(real::from_whole(a), real::from_whole(b));
}

using testing::kLargest;
using testing::kSmallest;

struct PrintCase {
  const char* label;
  Real value;
  const char* text;
};

// Two digits are one before the point and one after it. The first column holds the minus sign or a
// blank, so both signs take the same width. Rounding can carry past the first digit: 9.96 becomes
// 10.0, written as 1.0 with the exponent raised from 0 to 1.
TEST(RealToText, PrintsTwoDigitsAsTheDialogueUsesThem) {
  using testing::nearest_real;
  const PrintCase cases[] = {
      {"1", nearest_real("1"), " 1.0E+00"},
      {"-1", nearest_real("-1"), "-1.0E+00"},
      {"0", Real{}, " 0.0E+00"},
      {"0.5", nearest_real("0.5"), " 5.0E-01"},
      {"0.75", nearest_real("0.75"), " 7.5E-01"},
      {"-0.75", nearest_real("-0.75"), "-7.5E-01"},
      {"1/3", quotient(1, 3), " 3.3E-01"},
      {"2/3", quotient(2, 3), " 6.7E-01"},
      {"-2/3", quotient(-2, 3), "-6.7E-01"},
      {"1.25", nearest_real("1.25"), " 1.3E+00"},  // an exact half rounds up
      {"9.949", nearest_real("9.949"), " 9.9E+00"},
      {"9.96", nearest_real("9.96"), " 1.0E+01"},  // carry out of the first digit
      {"-9.96", nearest_real("-9.96"), "-1.0E+01"},
      {"99.5", nearest_real("99.5"), " 9.9E+01"},  // scaled by 100, it falls below 0.995
      {"65534", nearest_real("65534"), " 6.6E+04"},
      {"1E-12", nearest_real("1e-12"), " 1.0E-12"},
      {"1.5E13", nearest_real("1.5e13"), " 1.5E+13"},
      {"1E10", nearest_real("1e10"), " 1.0E+10"},
      {"9.9999E-10", nearest_real("9.9999e-10"), " 1.0E-09"},
      {"largest", kLargest, " 1.7E+38"},
      {"smallest", kSmallest, " 2.9E-39"},
      {"-largest", -kLargest, "-1.7E+38"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(real_to_text(c.value, 2).view(), c.text) << c.label;
  }
}

// Eleven digits leave ten after the point. In 9.999999999996 the part cut off begins with 9, so
// the carry runs through every digit and gives 1.0000000000E+01.
TEST(RealToText, ShowsUpToElevenDigits) {
  using testing::nearest_real;
  const PrintCase cases[] = {
      {"1", nearest_real("1"), " 1.0000000000E+00"},
      {"1/3", quotient(1, 3), " 3.3333333333E-01"},
      {"2/3", quotient(2, 3), " 6.6666666667E-01"},
      {"65534", nearest_real("65534"), " 6.5534000000E+04"},
      {"9.999999999996", nearest_real("9.999999999996"), " 1.0000000000E+01"},
      {"-0", Real{}, " 0.0000000000E+00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(real_to_text(c.value, 11).view(), c.text) << c.label;
  }
  EXPECT_EQ(real_to_text(quotient(2, 3), 5).view(), " 6.6667E-01");
}

// Sign, point and exponent take six columns, so the digit count is the width less 6, held between
// 2 and 11: width 9 gives three digits, and 8 or less, even a negative width, gives two. From 17
// on the digits stay at eleven and blanks fill the left, 43 of them at width 60.
TEST(WriteReal, DigitCountFollowsTheFieldWidth) {
  const Real one = real::from_whole(1);
  struct Case {
    int width;
    std::string written;
  } const cases[] = {
      {5, " 1.0E+00"},
      {0, " 1.0E+00"},
      {-1, " 1.0E+00"},
      {8, " 1.0E+00"},
      {9, " 1.00E+00"},
      {17, " 1.0000000000E+00"},
      {18, "  1.0000000000E+00"},
      {20, "    1.0000000000E+00"},
      {60, std::string(43, ' ') + " 1.0000000000E+00"},
  };
  for (const auto& c : cases) {
    testing::capture_output();
    write_real(one, c.width);
    EXPECT_EQ(testing::captured_output(), c.written) << "width " << c.width;
  }
}

}  // namespace
}  // namespace kestrum::numtext
