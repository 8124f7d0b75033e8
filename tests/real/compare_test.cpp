/*
 * Checks the ordering of reals by the sign of compare alone, first against positions in a sorted
 * ladder and then against mpfr_cmp on random pairs. Neither side is held to a particular magnitude
 * of its return value, which is why both pass through sign_of.
 */
#include <gtest/gtest.h>

#include "mpfr_reference.h"
#include "real/real.h"
#include "support/real_values.h"

namespace kestrum::testing {
namespace {

using real::compare;

int sign_of(int value) {
  return (value > 0) - (value < 0);
}

TEST(Compare, OrdersAnAscendingLadder) {
  // Strictly ascending: across signs, zero, binades and neighbours within a binade.
  const Real ladder[] = {-kLargest,
                         neg(127, kM - 1),
                         neg(2, kH),
                         neg(1, kM),
                         neg(1, kH + 1),
                         -kOne,
                         -kSmallest,
                         kZero,
                         kSmallest,
                         pos(-127, kH + 1),
                         power_of_two(-127),
                         pos(0, kM),
                         kOne,
                         pos(1, kH + 1),
                         kLargest};
  // All 225 ordered pairs of the 15 rungs are tried, including each rung against itself. The
  // expected sign comes from the indices (3 against 5 gives -1), so a new rung must go in at its
  // sorted place.
  for (std::size_t i = 0; i < std::size(ladder); ++i) {
    for (std::size_t j = 0; j < std::size(ladder); ++j) {
      EXPECT_EQ(sign_of(compare(ladder[i], ladder[j])), (i > j) - (i < j))
          << describe(ladder[i]) << " vs " << describe(ladder[j]);
    }
  }
}

TEST(Compare, RandomPairsMatchReference) {
  RealSampler sample(0xc0);
  for (int i = 0; i < 100'000; ++i) {
    const Real a = sample.any();
    // Often the same exponent, so that the significands decide.
    const Real b = sample.coin()
                       ? sample.any()
                       : Real::from_parts(sample.coin(), a.exponent(), sample.significand());
    // The default 40 bits hold each operand exactly, so no rounding can turn neighbours into
    // equals.
    const Mpfr ma(a);
    const Mpfr mb(b);
    ASSERT_EQ(sign_of(compare(a, b)), sign_of(mpfr_cmp(ma.get(), mb.get())))
        << describe(a) << " vs " << describe(b);
  }
}

}  // namespace
}  // namespace kestrum::testing
