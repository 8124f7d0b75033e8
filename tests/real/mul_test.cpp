/*
 * Tests real multiplication with a boundary table, overflow checks and random sweeps against MPFR.
 * The table aims at ties, carries and both ends of the exponent range, and is run in both operand
 * orders. The picker steers many products towards those ends, and the midpoint sweep reuses it to
 * find products where rounding a double would not be enough.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "binary_checks.h"
#include "guard.h"
#include "mpfr_reference.h"
#include "real/real.h"
#include "support/real_values.h"

namespace kestrum::testing {
namespace {

using real::mul;

constexpr std::uint64_t kOneAndHalf = kH + kH / 2;  // 1.5 as a significand of exponent 1

// a * b. Within [1, 2) a unit in the last place is 2^-39.
const BinaryCase kMulCases[] = {
    {"exact: 3 * 5", pos(2, kOneAndHalf), pos(3, kH + kH / 4),
     pos(4, kH + kH / 2 + kH / 4 + kH / 8)},
    {"tie, odd kept significand: up", pos(1, kH + 1), pos(1, kOneAndHalf), pos(1, kOneAndHalf + 2)},
    {"tie, even kept significand: stays", pos(1, kH + 3), pos(1, kOneAndHalf),
     pos(1, kOneAndHalf + 4)},
    {"(1 + 2^-39)(2 - 2^-38) = 2 - 2^-77: carry into the next binade", pos(1, kH + 1),
     pos(1, kM - 1), power_of_two(1)},
    {"(2 - 2^-39)^2 = 4 - 2^-37 + 2^-78: just above a real", pos(1, kM), pos(1, kM),
     pos(2, kM - 1)},
    {"2^126 (2 - 2^-39) is the largest real", power_of_two(126), pos(1, kM), kLargest},
    {"2^-64 2^-64 is the smallest real", power_of_two(-64), power_of_two(-64), kSmallest},
    {"(2 - 2^-77) 2^-129 rounds up to the smallest real", pos(-64, kH + 1), pos(-63, kM - 1),
     kSmallest},
    {"(2 - 2^-38 - 2^-76) 2^-129 rounds below it: zero", pos(-64, kH + 1), pos(-63, kM - 3), kZero},
    {"2^-65 2^-64 = 2^-129: zero", power_of_two(-65), power_of_two(-64), kZero},
    {"smallest times largest", kSmallest, kLargest, pos(-1, kM)},
    {"negative times positive", neg(3, kH + 7), pos(-2, kH), neg(0, kH + 7)},
    {"negative times negative", neg(3, kH + 7), neg(-2, kH), pos(0, kH + 7)},
    {"zero times negative: unsigned zero", kZero, neg(9, kH + 1), kZero},
    {"negative times zero: unsigned zero", neg(9, kH + 1), kZero, kZero},
};

TEST(Mul, BoundaryCases) {
  check_cases(mul, mpfr_mul, kMulCases);
  for (const auto& c : kMulCases) {
    SCOPED_TRACE(c.what);
    // Swapping the operands must change neither the rounding nor the sign, including the unsigned
    // zero from a negative factor.
    EXPECT_EQ(describe(mul(c.b, c.a)), describe(c.expected));
  }
}

TEST(Mul, OverflowIsError205) {
  // 2^127 would need exponent 128, one more than the largest real has.
  EXPECT_RUN_TIME_ERROR(205, mul(power_of_two(64), power_of_two(63)));  // exactly 2^127
  // (2 - 2^-77) 2^126 rounds up to 2^127.
  EXPECT_RUN_TIME_ERROR(205, mul(pos(64, kH + 1), pos(64, kM - 1)));
  // The sign plays no part in the guard: a hugely negative product is the same error.
  EXPECT_RUN_TIME_ERROR(205, mul(kLargest, -kLargest));
}

// Half the pairs have a product near the ends of the range, where the guards act.
std::pair<Real, Real> mul_operands(RealSampler& sample) {
  const Real a = sample.any();
  if (sample.coin()) return {a, sample.any()};
  const int end = sample.coin() ? Real::kMaxExponent : Real::kMinExponent;
  // A product's exponent is the sum of the operands' exponents or one less. With a at 100 and the
  // top end 127, b gets 24 to 30 and the product 123 to 130, on both sides of the limit. With a at
  // -100 the wanted 227 is clamped to 127, and the product stays well inside the range.
  const int exponent = std::clamp(end - a.exponent() + sample.exponent(-3, 3), Real::kMinExponent,
                                  Real::kMaxExponent);
  return {a, Real::from_parts(sample.coin(), exponent, sample.significand())};
}

TEST(Mul, RandomOperandsMatchReference) {
  constexpr int kCount = 300'000;
  // Only overflows count as skipped; products too small for a real are still compared, as zero.
  // The looser bound allows for the pairs steered to the top end.
  EXPECT_LT(sweep_against_reference("mul", mul, mpfr_mul, 0x3a1, kCount, mul_operands), kCount / 2);
}

// The double product alone decides the rounding except halfway between two reals, where the
// exact product may lie on either side.
TEST(Mul, DoubleProductsOnAMidpointMatchReference) {
  const MidpointSides sides = sweep_midpoints(
      "mul", mul, mpfr_mul, [](double x, double y) { return x * y; }, 0x3a2, 3000, mul_operands);
  // All three sides must turn up. An exact tie goes to the even neighbour, but a product slightly
  // above or below the midpoint has to follow its own side, which the 53-bit double no longer
  // shows.
  EXPECT_GT(sides.above, 0);
  EXPECT_GT(sides.on, 0);
  EXPECT_GT(sides.below, 0);
}

}  // namespace
}  // namespace kestrum::testing
