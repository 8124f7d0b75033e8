/*
 * Exercises real addition and subtraction through a hand-worked boundary table, overflow checks
 * and random sweeps against MPFR. The table feeds both operations, since each row is also run
 * swapped and as a subtraction of the negated addend. The sweeps draw from one operand picker that
 * favours close exponents, because operands far apart leave the larger one unchanged. A last sweep
 * keeps just the pairs whose double result sits halfway between two reals.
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

using real::add;
using real::sub;

// a + b. Within [1, 2) a unit in the last place is 2^-39, its half 2^-40 = power_of_two(-40).
const BinaryCase kAddCases[] = {
    {"tie, even significand: stays", kOne, power_of_two(-40), kOne},
    {"tie, odd significand: up to even", pos(1, kH + 1), power_of_two(-40), pos(1, kH + 2)},
    {"just above the tie: up (sticky bit)", kOne, pos(-39, kH + 1), pos(1, kH + 1)},
    {"just below the tie: down", kOne, pos(-40, kM), kOne},
    {"far below the tie: the addend vanishes", kOne, power_of_two(-100), kOne},
    {"carry into the next binade", pos(1, kM), power_of_two(-40), power_of_two(1)},
    {"sum of equals: exponent up", pos(5, kM), pos(5, kM), pos(6, kM)},
    {"largest plus below its half unit", kLargest, pos(86, kM), kLargest},
    {"exact cancellation: unsigned zero", neg(7, kH + 3), pos(7, kH + 3), kZero},
    {"cancellation to one unit", pos(1, kH + 1), neg(1, kH), power_of_two(-39)},
    {"cancellation of the whole significand", pos(3, kM), neg(3, kM - 1), power_of_two(-37)},
    {"borrow: 2 - 2^-40 is a tie, to even 2", power_of_two(1), neg(-39, kH), power_of_two(1)},
    {"borrow past the tie: down a binade", power_of_two(1), neg(-39, kH + 1), pos(1, kM)},
    {"1 - 2^-41 is a tie below 1, to even 1", kOne, neg(-40, kH), kOne},
    {"1 - (2^-41 + tiny): the odd neighbour", kOne, neg(-40, kH + 1), pos(0, kM)},
    {"1 - 2^-100: stays", kOne, neg(-99, kH), kOne},
    {"smallest difference near the bottom: 0", pos(-126, kH + 1), neg(-126, kH), kZero},
    {"difference lands on the smallest real", power_of_two(-127), neg(-127, kH), kSmallest},
    {"smallest plus smallest", kSmallest, kSmallest, power_of_two(-127)},
    {"zero is the identity", kZero, neg(20, kH + 5), neg(20, kH + 5)},
    {"zero plus zero", kZero, kZero, kZero},
};

TEST(AddSub, BoundaryCases) {
  check_cases(add, mpfr_add, kAddCases);
  for (const auto& c : kAddCases) {
    // The rows list one operand order, so the swapped call shows that alignment does not depend on
    // which side is larger, and a - (-b) sends the same sums through sub.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(add(c.b, c.a)), describe(c.expected));
    EXPECT_EQ(describe(sub(c.a, -c.b)), describe(c.expected));
  }
}

TEST(AddSub, SubtractingZeroAndFromZero) {
  const Real x = pos(-3, kH + 99);
  EXPECT_EQ(describe(sub(x, kZero)), describe(x));
  EXPECT_EQ(describe(sub(kZero, x)), describe(-x));
  // Equal operands must give a zero without a sign; a result that merely kept the sign of the
  // first operand would pass the first check and fail the second.
  EXPECT_FALSE(sub(x, x).negative());
  EXPECT_FALSE(sub(-x, -x).negative());
}

TEST(AddSub, OverflowIsError205) {
  // Half a unit of the largest real is 2^86; the tie rounds to the even 2^127.
  EXPECT_RUN_TIME_ERROR(205, add(kLargest, power_of_two(86)));
  EXPECT_RUN_TIME_ERROR(205, add(kLargest, kLargest));
  EXPECT_RUN_TIME_ERROR(205, sub(-kLargest, kLargest));
  // pos(87, kH + 1) is 2^86 + 2^47, just past half a unit, so the magnitude rounds up to 2^127 on
  // the negative side too.
  EXPECT_RUN_TIME_ERROR(205, sub(-kLargest, pos(87, kH + 1)));
}

// Half the pairs have nearby exponents, where the significands overlap and cancel.
std::pair<Real, Real> add_operands(RealSampler& sample) {
  const Real a = sample.any();
  if (sample.coin()) return {a, sample.any()};
  // At an exponent gap of 42 the smaller operand is below 2^(e-42) and can no longer move the
  // result, even under a power of two where the unit halves. The spread therefore covers each
  // alignment that matters.
  constexpr int kSpread = Real::kSignificandBits + 2;
  // Clamping keeps from_parts within the exponent range: 120 + 30 becomes 127.
  const int exponent = std::clamp(a.exponent() + sample.exponent(-kSpread, kSpread),
                                  Real::kMinExponent, Real::kMaxExponent);
  return {a, Real::from_parts(sample.coin(), exponent, sample.significand())};
}

TEST(AddSub, RandomOperandsMatchReference) {
  constexpr int kCount = 300'000;
  // Overflowing pairs are skipped, so the bound makes sure that more than 99% of the draws are
  // compared.
  EXPECT_LT(sweep_against_reference("add", add, mpfr_add, 0xadd, kCount, add_operands),
            kCount / 100);
  EXPECT_LT(sweep_against_reference("sub", sub, mpfr_sub, 0x5b, kCount, add_operands),
            kCount / 100);
}

// The double sum alone decides the rounding except halfway between two reals, where the exact
// sum may lie on either side.
TEST(AddSub, DoubleSumsOnAMidpointMatchReference) {
  constexpr int kWanted = 300;
  for (const bool subtract : {false, true}) {
    const MidpointSides sides =
        subtract ? sweep_midpoints(
                       "sub", sub, mpfr_sub, [](double x, double y) { return x - y; }, 0x5b2,
                       kWanted, add_operands)
                 : sweep_midpoints(
                       "add", add, mpfr_add, [](double x, double y) { return x + y; }, 0xadd2,
                       kWanted, add_operands);
    // For example 1 + (2^-40 + 2^-60) gives the double 1 + 2^-40, a midpoint, while the exact sum
    // lies above it and must round up. A side that never occurred would leave that decision
    // untested.
    EXPECT_GT(sides.above, 0);
    EXPECT_GT(sides.on, 0);
    EXPECT_GT(sides.below, 0);
  }
}

}  // namespace
}  // namespace kestrum::testing
