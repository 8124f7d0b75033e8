#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "mpfr_reference.h"
#include "real/real.h"
#include "real_values.h"

namespace kestrum::testing {
namespace {

using real::cos;
using real::sin;

constexpr mpfr_prec_t kTruePrecision = 200;

// The radian conversion of a whole number of degrees, as the program forms it.
Real radians(std::int32_t degrees) {
  return real::div(real::mul(real::from_whole(degrees), real::kPi), real::from_whole(180));
}

double as_double(Real value) {
  const Mpfr exact(value);
  return mpfr_get_d(exact.get(), MPFR_RNDN);
}

// |value - f(degrees * 2 pi / 360)| with the true pi.
double error_from_true(Real value, std::int32_t degrees,
                       int (*f)(mpfr_ptr, mpfr_srcptr, unsigned long, mpfr_rnd_t)) {
  Mpfr angle(kTruePrecision);
  mpfr_set_si(angle.get(), degrees, MPFR_RNDN);
  Mpfr exact(kTruePrecision);
  f(exact.get(), angle.get(), 360, MPFR_RNDN);
  const Mpfr ours(value, kTruePrecision);
  mpfr_sub(exact.get(), exact.get(), ours.get(), MPFR_RNDN);
  return std::fabs(mpfr_get_d(exact.get(), MPFR_RNDN));
}

constexpr std::int32_t kExactZeroLimit = 9360;
constexpr std::int32_t kFineLimit = 720;
constexpr double kFineError = 2e-11;
constexpr double kCoarseError = 1.2e-9;
constexpr double kRightAngleCosine = 7.4e-10;

TEST(SinCos, EveryWholeDegreeDirection) {
  double worst_fine = 0;
  double worst_coarse = 0;
  for (std::int32_t d = -32768; d <= 32767; ++d) {
    const Real x = radians(d);
    const Real s = sin(x);
    const Real c = cos(x);
    // The sine is exactly zero at the multiples of 180 in range, and only at multiples of 180.
    if (d % 180 != 0) {
      ASSERT_FALSE(s.is_zero()) << d;
    } else if (std::abs(d) <= kExactZeroLimit) {
      ASSERT_TRUE(s.is_zero()) << d << ": " << describe(s);
    }
    if (d % 180 != 0 && d % 90 == 0) {
      ASSERT_TRUE(c.is_zero() || std::fabs(as_double(c)) <= kRightAngleCosine)
          << d << ": " << describe(c);
      if (std::abs(d) <= kExactZeroLimit) {
        ASSERT_EQ(describe(s), describe((d / 90 - 1) % 4 == 0 ? kOne : -kOne)) << d;
      }
    }
    ASSERT_EQ(describe(sin(-x)), describe(-s)) << d;  // exactly odd

    const double error =
        std::max(error_from_true(s, d, mpfr_sinu), error_from_true(c, d, mpfr_cosu));
    (std::abs(d) <= kFineLimit ? worst_fine : worst_coarse) =
        std::max(std::abs(d) <= kFineLimit ? worst_fine : worst_coarse, error);
  }
  EXPECT_LE(worst_fine, kFineError);
  EXPECT_LE(worst_coarse, kCoarseError);
}

// FNV-1a (64 bits) over the stored bits, the binary64 encoding taken low byte first, of sin and
// then cos of every whole degree from -32768 to 32767, as the program has always given them:
// the report lines of the program must not change.
constexpr std::uint64_t kWholeDegreeResultsHash = 0x8c828170e08fd994;

TEST(SinCos, EveryWholeDegreeResultIsUnchanged) {
  std::uint64_t hash = 0xcbf29ce484222325;
  const auto fold = [&hash](Real value) {
    const auto bits = std::bit_cast<std::uint64_t>(as_double(value));
    for (int byte = 0; byte < 8; ++byte) {
      hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3;
    }
  };
  for (std::int32_t d = -32768; d <= 32767; ++d) {
    const Real x = radians(d);
    fold(sin(x));
    fold(cos(x));
  }
  EXPECT_EQ(hash, kWholeDegreeResultsHash);
}

TEST(SinCos, SixtyAndHundredFiftyDegreesAreNotBelowOneHalf) {
  const Real half = power_of_two(-1);
  EXPECT_GE(real::compare(cos(radians(60)), half), 0) << describe(cos(radians(60)));
  EXPECT_GE(real::compare(sin(radians(150)), half), 0) << describe(sin(radians(150)));
}

// Against sin(pi t) and cos(pi t) for t = x / kPi, the reduced argument: what is left is the
// kernels' error and the one rounding, so the results are within half a unit and a little.
TEST(SinCos, KernelsRoundOnceFromTheReducedArgument) {
  RealSampler sample(0x51c0);
  constexpr double kTolerance = 0.5 + 1.0 / 1024;
  double worst = 0;
  for (int i = 0; i < 200'000; ++i) {
    // Most arguments within a few turns, the rest anywhere t does not underflow.
    const Real x = i % 4 == 0 ? sample.any(-120, Real::kMaxExponent) : sample.any(-30, 6);
    const Mpfr t(real::div(x, real::kPi), kTruePrecision);
    Mpfr exact_sin(kTruePrecision);
    Mpfr exact_cos(kTruePrecision);
    mpfr_sinu(exact_sin.get(), t.get(), 2, MPFR_RNDN);
    mpfr_cosu(exact_cos.get(), t.get(), 2, MPFR_RNDN);
    const double sin_error = ulps_from(sin(x), exact_sin);
    const double cos_error = ulps_from(cos(x), exact_cos);
    ASSERT_LE(sin_error, kTolerance) << "sin " << describe(x) << " = " << describe(sin(x));
    ASSERT_LE(cos_error, kTolerance) << "cos " << describe(x) << " = " << describe(cos(x));
    worst = std::max({worst, sin_error, cos_error});
  }
  RecordProperty("worst_ulps", std::to_string(worst));
}

TEST(SinCos, ExtremeArguments) {
  EXPECT_EQ(describe(sin(kZero)), describe(kZero));
  EXPECT_EQ(describe(cos(kZero)), describe(kOne));
  // x / kPi underflows: sin x is x and cos x is 1 to 40 bits.
  EXPECT_EQ(describe(sin(-kSmallest)), describe(-kSmallest));
  EXPECT_EQ(describe(cos(kSmallest)), describe(kOne));
  // Huge arguments are whole even numbers of half-turns.
  EXPECT_EQ(describe(sin(kLargest)), describe(kZero));
  EXPECT_EQ(describe(cos(-kLargest)), describe(kOne));
}

}  // namespace
}  // namespace kestrum::testing
