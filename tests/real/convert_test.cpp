/*
 * Checks the conversions between whole numbers and reals in both directions, each by a table of
 * boundary cases and by seeded random values compared with MPFR. The tables compare at the exact
 * limits, where neighbouring reals fall on opposite sides of a rounding or range decision. Inputs
 * that must fail are kept in tests of their own, because the run-time error ends the process and
 * has to be observed in a child.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "guard.h"
#include "mpfr_reference.h"
#include "real/real.h"
#include "support/real_values.h"

namespace kestrum::testing {
namespace {

using real::from_whole;
using real::round;
using real::trunc;

constexpr std::int32_t kMaxWhole = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinWhole = std::numeric_limits<std::int32_t>::min();

// A 40-bit significand holds every 32-bit whole number, so no case may round. For the largest, kM
// - 511 is 2^40 - 512, and in units of 2^-9 that is 2^31 - 1. The smallest has no positive
// counterpart in 32 bits, so its magnitude needs a wider or unsigned type.
TEST(FromWhole, IsExact) {
  const struct {
    std::int32_t value;
    Real expected;
  } cases[] = {
      {0, kZero},
      {1, kOne},
      {-1, -kOne},
      {3, pos(2, kH + kH / 2)},
      {kMaxWhole, pos(31, kM - 511)},
      {kMinWhole, -power_of_two(31)},
      {kMinWhole + 1, neg(31, kM - 511)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(from_whole(c.value)), describe(c.expected)) << c.value;
  }
  std::mt19937_64 engine(0xf1);
  for (int i = 0; i < 100'000; ++i) {
    // The varying shift spreads the magnitudes: up to 32 it leaves 32 random bits of either sign,
    // beyond that ever smaller non-negative values, down to 0 or 1 at 63.
    const auto value = static_cast<std::int32_t>(engine() >> (engine() % 64));
    Mpfr exact;
    mpfr_set_si(exact.get(), value, MPFR_RNDN);
    ASSERT_EQ(describe(from_whole(value)), describe(expected_from(exact).value)) << value;
  }
}

// Ties to even at 41 bits, a tie broken by a bit far below it (beyond the 53 of a double, and in
// the low half), the carry into the next power of two, and random values against MPFR.
TEST(NearestWhole, RoundsToNearestTiesToEven) {
  const real::u128 two_to_40 = real::u128{1} << 40;
  const struct {
    real::u128 value;
    Real expected;
  } cases[] = {
      {0, kZero},
      {1, kOne},
      {two_to_40 + 1, power_of_two(40)},  // a tie, to the even 2^40
      {two_to_40 + 3, pos(41, kH + 2)},   // a tie, to the even above
      {(two_to_40 + 1) << 70, power_of_two(110)},
      {((two_to_40 + 1) << 70) + 1, pos(111, kH + 1)},  // just above the tie
      {(real::u128{1} << 100) - 1, power_of_two(100)},  // all ones carry into 2^100
      {(real::u128{kM} << 80) + (real::u128{1} << 79) - 1, pos(120, kM)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(real::nearest_whole(c.value)), describe(c.expected));
  }
  std::mt19937_64 engine(0x4e);
  for (int i = 0; i < 100'000; ++i) {
    // Shifting by 2 to 127 keeps the value below 2^126, so even a carry into the next power of two
    // stays within the range of the real.
    const real::u128 value = ((real::u128{engine()} << 64) | engine()) >> (2 + engine() % 126);
    // Both halves and their sum are exact at 128 bits. The only rounding is the mpfr_set into 40
    // bits below; rounding the halves first would round twice.
    Mpfr exact(128);
    Mpfr low(128);
    set_uint64_2exp(exact.get(), static_cast<std::uint64_t>(value >> 64), 64);
    set_uint64_2exp(low.get(), static_cast<std::uint64_t>(value), 0);
    mpfr_add(exact.get(), exact.get(), low.get(), MPFR_RNDN);
    Mpfr rounded;
    mpfr_set(rounded.get(), exact.get(), MPFR_RNDN);
    ASSERT_EQ(describe(real::nearest_whole(value)), describe(expected_from(rounded).value));
  }
}

// Nearest 32-bit neighbours of the range limits: at exponent 31 a unit is 2^-9, at 32 it is 2^-8.
constexpr Real kJustBelowTopHalf = pos(31, kM - 256);            // 2147483647.498046875
// kM - 255 is 2^40 - 256, which in units of 2^-9 is 2^31 - 1/2.
constexpr Real kTopHalf = pos(31, kM - 255);                     // 2147483647.5
constexpr Real kJustAboveBottomHalf = neg(32, kH + 127);         // -2147483648.49609375
constexpr Real kBottomHalf = neg(32, kH + 128);                  // -2147483648.5
constexpr Real kJustBelowTwoTo31 = pos(31, kM);                  // 2147483647.998046875
constexpr Real kJustAboveMinusTwoTo31Less1 = neg(32, kH + 255);  // -2147483648.99609375

// The case 0.5 - 2^-41 catches rounding done by adding one half in 40 bits: the sum 1 - 2^-41 is a
// tie that goes to 1, where 0 is right.
TEST(Round, HalvesAwayFromZeroAndTheLimits) {
  const struct {
    Real value;
    std::int32_t expected;
  } cases[] = {
      {pos(2, kH + kH / 4), 3},
      {neg(2, kH + kH / 4), -3},  // 2.5, -2.5
      {power_of_two(-1), 1},
      {-power_of_two(-1), -1},  // 0.5, -0.5
      {pos(-1, kM), 0},
      {neg(-1, kM), 0},  // 0.5 - 2^-41
      {pos(1, kH + kH / 2), 2},
      {pos(2, kH + kH / 2), 3},  // 1.5, 3
      {kSmallest, 0},
      {kZero, 0},
      {kJustBelowTopHalf, kMaxWhole},
      {kJustAboveBottomHalf, kMinWhole},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round(c.value), c.expected) << describe(c.value);
  }
}

// The first two arguments are the very next reals after the limits accepted above; their halves
// round away from zero to 2^31 and -2^31 - 1.
TEST(Round, OutOfRangeIsError207) {
  EXPECT_RUN_TIME_ERROR(207, round(kTopHalf));
  EXPECT_RUN_TIME_ERROR(207, round(kBottomHalf));
  EXPECT_RUN_TIME_ERROR(207, round(power_of_two(32)));
  EXPECT_RUN_TIME_ERROR(207, round(-kLargest));
}

// The range applies to the result after the fraction is dropped, so trunc accepts both halves that
// round rejects.
TEST(Trunc, DropsTheFractionAndTheLimits) {
  const struct {
    Real value;
    std::int32_t expected;
  } cases[] = {
      {pos(2, kH + kH / 4 + kH / 8), 2},
      {neg(2, kH + kH / 4 + kH / 8), -2},  // 2.75, -2.75
      {pos(0, kM), 0},
      {neg(0, kM), 0},
      {kTopHalf, kMaxWhole},
      {kJustBelowTwoTo31, kMaxWhole},
      {kBottomHalf, kMinWhole},
      {kJustAboveMinusTwoTo31Less1, kMinWhole},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trunc(c.value), c.expected) << describe(c.value);
  }
}

TEST(Trunc, OutOfRangeIsError207) {
  EXPECT_RUN_TIME_ERROR(207, trunc(power_of_two(31)));
  EXPECT_RUN_TIME_ERROR(207, trunc(neg(32, kH + 256)));  // -2147483649
  EXPECT_RUN_TIME_ERROR(207, trunc(kLargest));
}

// Magnitudes start at 1/8, which rounds to zero, and run past the 32-bit range. mpfr_round also
// takes halves away from zero.
TEST(RoundTrunc, RandomValuesMatchReference) {
  RealSampler sample(0x707);
  for (int i = 0; i < 200'000; ++i) {
    const Real value = sample.any(-2, 33);
    const Mpfr exact(value, 64);
    Mpfr rounded(64);
    Mpfr truncated(64);
    mpfr_round(rounded.get(), exact.get());
    mpfr_trunc(truncated.get(), exact.get());
    // A result outside the range would end the test process, so it is skipped. The two results are
    // tested separately because 2147483647.5 truncates into range but rounds out of it.
    if (mpfr_fits_sint_p(rounded.get(), MPFR_RNDN) != 0) {
      ASSERT_EQ(round(value), mpfr_get_si(rounded.get(), MPFR_RNDN)) << describe(value);
    }
    if (mpfr_fits_sint_p(truncated.get(), MPFR_RNDN) != 0) {
      ASSERT_EQ(trunc(value), mpfr_get_si(truncated.get(), MPFR_RNDN)) << describe(value);
    }
  }
}

}  // namespace
}  // namespace kestrum::testing
