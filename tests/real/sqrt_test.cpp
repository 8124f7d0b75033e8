#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "binary_checks.h"
#include "guard.h"
#include "hardware_sqrt.h"
#include "mpfr_reference.h"
#include "real/real.h"
#include "support/real_values.h"

namespace kestrum::testing {
namespace {

using real::sqrt;

constexpr std::uint64_t kRootTwo = 0xB504F333FAu;  // sqrt(2) * 2^39, rounded

struct UnaryCase {
  const char* what;
  Real a;
  Real expected;
};

const UnaryCase kSqrtCases[] = {
    {"25: exact 5", pos(5, kH + kH / 2 + kH / 16), pos(3, kH + kH / 4)},
    {"6.25: exact 2.5", pos(3, kH + kH / 2 + kH / 16), pos(2, kH + kH / 4)},
    {"4: exact 2, even exponent", power_of_two(2), power_of_two(1)},
    {"2: odd exponent", power_of_two(1), pos(1, kRootTwo)},
    {"zero", kZero, kZero},
    {"the smallest real, 2^-128: 2^-64", kSmallest, power_of_two(-64)},
    {"2^-127: sqrt(2) 2^-64", power_of_two(-127), pos(-63, kRootTwo)},
    {"the largest real: sqrt(2) 2^63 (1 - 2^-41)", kLargest, pos(64, kRootTwo)},
    {"1 - 2^-40: 1 - 2^-41 - 2^-83, just below a tie", pos(0, kM), pos(0, kM)},
    {"1 + 2^-39: 1 + 2^-40 - 2^-81, just below a tie", pos(1, kH + 1), kOne},
    {"4 - 2^-37: just below 2", pos(2, kM), pos(1, kM)},
};

TEST(Sqrt, BoundaryCases) {
  for (const auto& c : kSqrtCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(sqrt(c.a)), describe(c.expected));
    EXPECT_EQ(describe(reference(mpfr_sqrt, c.a).value), describe(c.expected));
  }
}

TEST(Sqrt, NegativeIsError207) {
  EXPECT_RUN_TIME_ERROR(207, sqrt(-kOne));
  EXPECT_RUN_TIME_ERROR(207, sqrt(-kSmallest));
  EXPECT_RUN_TIME_ERROR(207, sqrt(-kLargest));
}

TEST(Sqrt, RandomOperandsMatchReference) {
  RealSampler sample(0x5a7);
  constexpr std::uint64_t kHalfWidth = ~((std::uint64_t{1} << 20) - 1);
  for (int i = 0; i < 300'000; ++i) {
    // Every fourth radicand is an exact square.
    Real a = sample.positive();
    if (i % 4 == 0) {
      const Real root =
          Real::from_parts(false, sample.exponent(-63, 63), sample.significand() & kHalfWidth);
      a = real::mul(root, root);
    }
    const Real expected = reference(mpfr_sqrt, a).value;
    const Real actual = sqrt(a);
    if (actual != expected) {
      ADD_FAILURE() << "sqrt(" << describe(a) << ") = " << describe(actual) << ", expected "
                    << describe(expected);
      return;
    }
  }
}

// The double root alone decides the rounding except halfway between two reals, where the exact
// root lies on either side (never on it: the square of a midpoint has 81 significant bits).
TEST(Sqrt, DoubleRootsOnAMidpointMatchReference) {
  constexpr int kWanted = 300;
  constexpr long kDraws = kWanted * 100'000L;
  constexpr mpfr_prec_t kExactPrecision = 128;  // the square of a 53-bit double, exactly
  RealSampler sample(0x5a8);
  int above = 0;
  int below = 0;
  for (long draw = 0; above + below < kWanted && draw < kDraws; ++draw) {
    const Real a = sample.positive();
    const double root = std::sqrt(to_double(a));
    if (!on_midpoint(root)) continue;
    ASSERT_EQ(describe(sqrt(a)), describe(reference(mpfr_sqrt, a).value));
    Mpfr square(kExactPrecision);
    mpfr_set_d(square.get(), root, MPFR_RNDN);
    mpfr_sqr(square.get(), square.get(), MPFR_RNDN);
    const Mpfr radicand(a, kExactPrecision);
    (mpfr_cmp(radicand.get(), square.get()) > 0 ? above : below) += 1;
  }
  EXPECT_EQ(above + below, kWanted);
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
}

// The portable square root (used where SSE2 is absent, as on WebAssembly) against the SSE2
// instruction, bit for bit, over the doubles of reals. A root scales by 2 as its radicand scales
// by 4, so the binades [1, 2) and [2, 4) stand for every exponent: in each, every significand
// within 2^20 of either end and 2^23 random ones; then random reals of every exponent.
TEST(Sqrt, PortablePathMatchesTheInstruction) {
  if (!real::detail::kHasSse2) GTEST_SKIP() << "no SSE2 on this machine";
#if defined(__SSE2__)
  const auto same = [](Real a) {
    const double x = to_double(a);
    return std::bit_cast<std::uint64_t>(real::detail::portable_sqrt(x)) ==
           std::bit_cast<std::uint64_t>(real::detail::sse2_sqrt(x));
  };
  constexpr std::uint64_t kEdge = std::uint64_t{1} << 20;
  std::mt19937_64 engine(0x5e2);
  for (const int exponent : {1, 2}) {
    for (std::uint64_t i = 0; i < kEdge; ++i) {
      ASSERT_TRUE(same(pos(exponent, kH + i))) << describe(pos(exponent, kH + i));
      ASSERT_TRUE(same(pos(exponent, kM - i))) << describe(pos(exponent, kM - i));
    }
    for (int i = 0; i < (1 << 23); ++i) {
      const Real a = pos(exponent, kH | (engine() & kM));
      ASSERT_TRUE(same(a)) << describe(a);
    }
  }
  RealSampler sample(0x5e3);
  for (int i = 0; i < 1'000'000; ++i) {
    const Real a = sample.positive();
    ASSERT_TRUE(same(a)) << describe(a);
  }
#endif
}

}  // namespace
}  // namespace kestrum::testing
