#include <gtest/gtest.h>

#include <algorithm>

#include "binary_checks.h"
#include "guard.h"
#include "mpfr_reference.h"
#include "real/real.h"
#include "support/real_values.h"

namespace kestrum::testing {
namespace {

using real::div;
using real::mul;

constexpr std::uint64_t kThirdRounded = 0xAAAAAAAAABu;  // 2^41 / 3, rounded up

// a / b. Within [1/2, 1) a unit in the last place is 2^-40.
const BinaryCase kDivCases[] = {
    {"exact: 6.25 / 2.5", pos(3, kH + kH / 2 + kH / 16), pos(2, kH + kH / 4), pos(2, kH + kH / 4)},
    {"x / x", neg(77, kM - 5), neg(77, kM - 5), kOne},
    {"1 / 3 rounds up", kOne, pos(2, kH + kH / 2), pos(-1, kThirdRounded)},
    {"2 / -3 rounds up in magnitude", power_of_two(1), neg(2, kH + kH / 2), neg(0, kThirdRounded)},
    {"1 / (1 + 2^-39) = 1 - 2^-39 + 2^-78: just above a real", kOne, pos(1, kH + 1),
     pos(0, kM - 1)},
    {"1 / (2 - 2^-39) = (1 + 2^-40 + ...) / 2: just above a tie, up", kOne, pos(1, kM),
     pos(0, kH + 1)},
    {"largest / 1", kLargest, kOne, kLargest},
    {"smallest / 2^-1 = 2^-127", kSmallest, power_of_two(-1), power_of_two(-127)},
    {"smallest / 2: zero", kSmallest, power_of_two(1), kZero},
    {"smallest / (1 + 2^-39) is below the smallest real: zero", kSmallest, pos(1, kH + 1), kZero},
    {"smallest / largest: zero", kSmallest, kLargest, kZero},
    {"zero / negative: unsigned zero", kZero, neg(5, kH + 9), kZero},
};

TEST(Div, BoundaryCases) {
  check_cases(div, mpfr_div, kDivCases);
}

TEST(Div, DivisionByZeroIsError200) {
  EXPECT_RUN_TIME_ERROR(200, div(kOne, kZero));
  EXPECT_RUN_TIME_ERROR(200, div(kZero, kZero));
  EXPECT_RUN_TIME_ERROR(200, div(-kLargest, kZero));
}

TEST(Div, OverflowIsError205) {
  EXPECT_RUN_TIME_ERROR(205, div(power_of_two(126), power_of_two(-1)));  // exactly 2^127
  EXPECT_RUN_TIME_ERROR(205, div(kLargest, pos(0, kM)));  // (2^127 - 2^87) / (1 - 2^-40) = 2^127
  EXPECT_RUN_TIME_ERROR(205, div(kLargest, kSmallest));
}

// A quarter of the pairs divide an exact product by one of its factors; a quarter have a
// quotient near the ends of the range.
std::pair<Real, Real> div_operands(RealSampler& sample) {
  switch (sample.engine()() % 4) {
    case 0: {
      constexpr std::uint64_t kHalfWidth = ~((std::uint64_t{1} << 20) - 1);
      const Real b = Real::from_parts(sample.coin(), sample.exponent(-60, 60),
                                      sample.significand() & kHalfWidth);
      const Real c = Real::from_parts(sample.coin(), sample.exponent(-60, 60),
                                      sample.significand() & kHalfWidth);
      return {mul(b, c), b};
    }
    case 1: {
      const Real a = sample.any();
      const int end = sample.coin() ? Real::kMaxExponent : Real::kMinExponent;
      const int exponent = std::clamp(a.exponent() - end + sample.exponent(-3, 3),
                                      Real::kMinExponent, Real::kMaxExponent);
      return {a, Real::from_parts(sample.coin(), exponent, sample.significand())};
    }
    default:
      return {sample.any(), sample.any()};
  }
}

TEST(Div, RandomOperandsMatchReference) {
  constexpr int kCount = 300'000;
  EXPECT_LT(sweep_against_reference("div", div, mpfr_div, 0xd1f, kCount, div_operands), kCount / 2);
}

// The double quotient alone decides the rounding except halfway between two reals, where the
// exact quotient may lie on either side (never on it: a midpoint times a 40-bit divisor has
// more than 40 significant bits).
TEST(Div, DoubleQuotientsOnAMidpointMatchReference) {
  const MidpointSides sides = sweep_midpoints(
      "div", div, mpfr_div, [](double x, double y) { return x / y; }, 0xd20, 300, div_operands);
  EXPECT_GT(sides.above, 0);
  EXPECT_GT(sides.below, 0);
}

}  // namespace
}  // namespace kestrum::testing
