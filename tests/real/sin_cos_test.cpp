#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "mpfr_reference.h"
#include "real/real.h"
#include "support/real_values.h"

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

// The sine and cosine of whole degrees as the program forms them, each step rounded to 40 bits
// by MPFR: x = (d * kPi) / 180, t = x / kPi, then sin(pi t) and cos(pi t). The results the hash
// pins are these for every direction, so where the hash fails the first direction that departs
// from them names the change.
std::pair<Real, Real> correctly_rounded_sin_cos(std::int32_t degrees) {
  const Mpfr pi(real::kPi);
  Mpfr x;
  mpfr_mul_si(x.get(), pi.get(), degrees, MPFR_RNDN);
  mpfr_div_ui(x.get(), x.get(), 180, MPFR_RNDN);
  Mpfr t;
  mpfr_div(t.get(), x.get(), pi.get(), MPFR_RNDN);
  Mpfr s;
  Mpfr c;
  mpfr_sinu(s.get(), t.get(), 2, MPFR_RNDN);
  mpfr_cosu(c.get(), t.get(), 2, MPFR_RNDN);
  return {real_from_mpfr(s.get()), real_from_mpfr(c.get())};
}

TEST(SinCos, EveryWholeDegreeResultIsUnchanged) {
  std::uint64_t hash = 0xcbf29ce484222325;
  const auto fold = [&hash](Real value) {
    const auto bits = std::bit_cast<std::uint64_t>(as_double(value));
    for (int byte = 0; byte < 8; ++byte) {
      hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3;
    }
  };
  std::string first_difference = "none: every direction gives the correctly rounded results";
  bool differs = false;
  for (std::int32_t d = -32768; d <= 32767; ++d) {
    const Real x = radians(d);
    const Real s = sin(x);
    const Real c = cos(x);
    fold(s);
    fold(c);
    if (differs) continue;
    const auto [expected_s, expected_c] = correctly_rounded_sin_cos(d);
    if (s != expected_s || c != expected_c) {
      differs = true;
      first_difference = std::to_string(d) + " degrees: sin " + describe(s) + " for " +
                         describe(expected_s) + ", cos " + describe(c) + " for " +
                         describe(expected_c);
    }
  }
  EXPECT_EQ(hash, kWholeDegreeResultsHash)
      << "the first direction that differs: " << first_difference;
  EXPECT_FALSE(differs) << first_difference;
}

TEST(SinCos, SixtyAndHundredFiftyDegreesAreNotBelowOneHalf) {
  const Real half = power_of_two(-1);
  EXPECT_GE(real::compare(cos(radians(60)), half), 0) << describe(cos(radians(60)));
  EXPECT_GE(real::compare(sin(radians(150)), half), 0) << describe(sin(radians(150)));
}

// The real nearest to sin(pi t) and cos(pi t), t = x / kPi: the argument as the functions reduce
// it. Where t underflows to zero they give x and 1.
Real expected_sin(Real x) {
  const Real t = real::div(x, real::kPi);
  return t.is_zero() ? x : reference(mpfr_sinpi, t).value;
}

Real expected_cos(Real x) {
  const Real t = real::div(x, real::kPi);
  return t.is_zero() ? kOne : reference(mpfr_cospi, t).value;
}

::testing::AssertionResult rounds_correctly(Real x) {
  const Real s = sin(x);
  const Real c = cos(x);
  if (s != expected_sin(x)) {
    return ::testing::AssertionFailure() << "sin " << describe(x) << " = " << describe(s)
                                         << ", expected " << describe(expected_sin(x));
  }
  if (c != expected_cos(x)) {
    return ::testing::AssertionFailure() << "cos " << describe(x) << " = " << describe(c)
                                         << ", expected " << describe(expected_cos(x));
  }
  return ::testing::AssertionSuccess();
}

struct ArgumentRange {
  const char* name;
  int min_exponent;
  int max_exponent;
  std::uint64_t seed;
};

// Together a million arguments, each giving a sine and a cosine.
const ArgumentRange kArgumentRanges[] = {
    {"AnyExponent", Real::kMinExponent, Real::kMaxExponent, 0x51c0},
    {"SmallSinesNearXCosinesNearOne", -30, -8, 0x51c1},
    {"WithinAFewTurns", -8, 8, 0x51c2},
    // Up to 2^41, where t reaches 2^39 and becomes an even whole number.
    {"ManyTurns", 8, 41, 0x51c3},
};

void PrintTo(const ArgumentRange& range, std::ostream* out) {
  *out << range.name;
}

class SinCosRandom : public ::testing::TestWithParam<ArgumentRange> {};

TEST_P(SinCosRandom, ArgumentsRoundCorrectly) {
  const ArgumentRange& range = GetParam();
  RealSampler sample(range.seed);
  for (int i = 0; i < 250'000; ++i) {
    ASSERT_TRUE(rounds_correctly(sample.any(range.min_exponent, range.max_exponent)));
  }
}

INSTANTIATE_TEST_SUITE_P(SinCos, SinCosRandom, ::testing::ValuesIn(kArgumentRanges),
                         [](const auto& test) { return std::string(test.param.name); });

// The magnitudes of sin(pi t) and cos(pi t) in the hardware's long double, within a few units of
// its 64-bit last place: enough to tell how near a midpoint between two reals a result lies.
std::pair<long double, long double> long_double_sin_cos_pi(Real t) {
  static_assert(std::numeric_limits<long double>::digits >= 64);
  constexpr long double kPiLong = 3.141592653589793238462643383279502884L;
  const long double value =
      std::ldexp(static_cast<long double>(t.significand()), t.exponent() - Real::kSignificandBits);
  const long double f = std::fabs(value - std::nearbyint(value));  // exact, at most 1/2
  if (f <= 0.25L) return {std::sin(kPiLong * f), std::cos(kPiLong * f)};
  const long double g = 0.5L - f;  // exact
  return {std::cos(kPiLong * g), std::sin(kPiLong * g)};
}

// How far y > 0 lies from the nearest midpoint between two reals, in units of the last place.
long double midpoint_distance(long double y) {
  int exponent = 0;
  const long double units = std::ldexp(std::frexp(y, &exponent), Real::kSignificandBits);
  return std::fabs(units - std::floor(units) - 0.5L);
}

// Arguments drawn until their sine or cosine lies within 2^-12 of a unit of a midpoint between two
// reals: there the fast stage is least sure to round as the exact result does, and the nearest of
// them need the accurate stage.
TEST(SinCos, ResultsNearAMidpointRoundCorrectly) {
  constexpr int kWanted = 2000;
  constexpr long double kNear = 1.0L / 4096;
  RealSampler sample(0x51c4);
  int found = 0;
  for (long draw = 0; found < kWanted && draw < kWanted * 10'000L; ++draw) {
    const Real x = sample.any(-30, 20);
    const Real t = real::div(x, real::kPi);
    if (t.is_zero()) continue;
    const auto [s, c] = long_double_sin_cos_pi(t);
    if (!(s > 0 && midpoint_distance(s) < kNear) && !(midpoint_distance(c) < kNear)) continue;
    ++found;
    ASSERT_TRUE(rounds_correctly(x));
  }
  EXPECT_EQ(found, kWanted);
}

// An argument x with x / kPi = t exactly, if one lies within two units of t * kPi.
std::optional<Real> argument_reducing_to(Real t) {
  const Real nearest = real::mul(t, real::kPi);
  const Real unit = power_of_two(nearest.exponent() - Real::kSignificandBits);
  for (const std::int32_t step : {0, 1, -1, 2, -2}) {
    const Real x = real::add(nearest, real::mul(real::from_whole(step), unit));
    if (real::div(x, real::kPi) == t) return x;
  }
  return std::nullopt;
}

struct NearOne {
  const char* what;
  int offset_halves;  // t = offset_halves / 2 - g, or g itself for 0
  int min_exponent;   // g from 2^(min_exponent - 1) to 2^max_exponent
  int max_exponent;
};

// Where the results of neighbouring arguments differ by far less than a unit, the argument
// nearest to where the exact result crosses a midpoint gives a result very near it: cosines
// of small x, where 1 - cos(pi t) crosses (2i + 1) 2^-41, and the same cosine reached through
// the sine of x near pi/2 (t = 1/2 - g, g a multiple of 2^-41) and the cosine of x near pi
// (t = 1 - g, g a multiple of 2^-40), for g up to 2^-16, where the results of neighbours still
// differ by at most 2^-12 of a unit.
TEST(SinCos, ResultsNearOneOnAMidpointRoundCorrectly) {
  const NearOne kFamilies[] = {
      {"cos x, x small", 0, -21, -10},
      {"sin x, x near pi/2", 1, -21, -16},
      {"cos x, x near pi", 2, -21, -16},
  };
  constexpr mpfr_prec_t kPrecision = 200;
  RealSampler sample(0x51c5);
  Mpfr g(kPrecision);
  Mpfr y(kPrecision);
  Mpfr pi(kPrecision);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  for (const NearOne& family : kFamilies) {
    SCOPED_TRACE(family.what);
    for (int i = 0; i < 3000; ++i) {
      // The midpoint 1 - (2k + 1) 2^-41 nearest to cos(pi g) for some g in the range.
      const Mpfr start(sample.positive(family.min_exponent, family.max_exponent), kPrecision);
      mpfr_cospi(y.get(), start.get(), MPFR_RNDN);
      mpfr_ui_sub(y.get(), 1, y.get(), MPFR_RNDN);
      mpfr_mul_2si(y.get(), y.get(), 40, MPFR_RNDN);
      mpfr_floor(y.get(), y.get());
      mpfr_mul_2si(y.get(), y.get(), 1, MPFR_RNDN);
      mpfr_add_ui(y.get(), y.get(), 1, MPFR_RNDN);
      mpfr_mul_2si(y.get(), y.get(), -41, MPFR_RNDN);
      mpfr_ui_sub(y.get(), 1, y.get(), MPFR_RNDN);
      // Where cos(pi g) crosses it, g = acos(midpoint) / pi, and t = offset - g to 40 bits.
      mpfr_acos(g.get(), y.get(), MPFR_RNDN);
      mpfr_div(g.get(), g.get(), pi.get(), MPFR_RNDN);
      mpfr_set_ui_2exp(y.get(), static_cast<unsigned long>(family.offset_halves), -1, MPFR_RNDN);
      mpfr_sub(g.get(), y.get(), g.get(), MPFR_RNDN);
      mpfr_abs(g.get(), g.get(), MPFR_RNDN);
      const std::optional<Real> x = argument_reducing_to(real_from_mpfr(g.get()));
      if (!x) continue;
      ASSERT_TRUE(rounds_correctly(*x));
    }
  }
}

struct HardCase {
  const char* what;  // the argument g that the kernel receives, and how near the exact result
                     // lies to a midpoint between two reals, in units of the last place
  bool cosine;
  Real x;
  Real expected;
};

// The results nearest to a midpoint that the searches found, each reached from an x whose x / kPi
// is the t named. All of them need the accurate stage.
const HardCase kHardCases[] = {
    // The nearest of the exhaustive search of every argument
    // (tools/sin_cos_proof/near_midpoints.txt).
    {"sin, t = g = 0x8b26f118a2 2^-71: 2^-49.38, the nearest of all", false, pos(-30, 0xda9462d783),
     pos(-30, 0xda9462d784)},
    {"sin, t = g = 0xcf9f9c7adb 2^-67: 2^-46.35", false, pos(-25, 0xa3112d880a),
     pos(-25, 0xa3112d880a)},
    {"sin, t = g = 0x874a3c9f76 2^-79: 2^-45.70", false, pos(-38, 0xd48354fb4e),
     pos(-38, 0xd48354fb4f)},
    {"cos, t = g = 0x9b8f50fe4a 2^-48: 2^-42.49, the second nearest cosine", true,
     pos(-7, 0xf45a51afed), pos(0, 0xfffe2d87f6)},
    // Cosines near 1 (every g below 2^-10 searched).
    {"cos, t = g = 0x84a74d318a 2^-52: 2^-45.0 from 1 - 86837.5 2^-40, the nearest found", true,
     pos(-11, 0xd05f2567cc), pos(0, 0xfffffeacca)},
    {"cos, t = g = 0x92e7439338 2^-59: 2^-42.1 from 1 - 6.5 2^-40", true, pos(-18, 0xe6c15a230b),
     pos(0, 0xfffffffff9)},
    {"cos, t = g = 0x96804206a9 2^-55: 2^-41.8 from 1 - 1746.5 2^-40", true, pos(-14, 0xec680bc744),
     pos(0, 0xfffffff92d)},
    {"cos, x = 2^-20 - 2^-60, t = g = 0xa2f9836e4e 2^-61: 2^-41.1 above 1 - 2^-41", true,
     pos(-20, kM), kOne},
    {"cos, x = 2^-20 + 3 2^-59: 2^-37.4 below 1 - 2^-41", true, pos(-19, kH + 3), pos(0, kM)},
    // Multiples of 2^-41 (every one searched).
    {"sin, t = g = 0x2f0a740b0c 2^-41: 2^-42.9, the nearest of them", false, pos(-1, 0x93c87b98aa),
     pos(-1, 0x91bd58ec92)},
    {"sin, negative x, t = -g for the same g", false, neg(-1, 0x93c87b98aa), neg(-1, 0x91bd58ec92)},
    {"sin, t = 1 - g for the same g", false, pos(2, 0xb696cb2f0c), pos(-1, 0x91bd58ec92)},
    {"cos, t = 1/2 + g for the same g: -sin(pi g)", true, pos(1, 0xee01f9884c),
     neg(-1, 0x91bd58ec92)},
    {"cos, t = g = 0x4f70a6b2c7 2^-41: 2^-41.0", true, pos(-1, 0xf991795181), pos(0, 0xe22f65588b)},
    {"sin, t = 1/2 - g for the same g: cos(pi g)", false, pos(1, 0x8aab7c4dc1),
     pos(0, 0xe22f65588b)},
    {"sin, t = g = 0x7223a8dbf7 2^-41: 2^-38.8", false, pos(0, 0xb34a224c82), pos(0, 0xa4fcfd178e)},
    {"cos, t = 1/2 - g for the same g: sin(pi g)", true, pos(0, 0xded592f7c0),
     pos(0, 0xa4fcfd178e)},
    {"sin, t = g = 0x5693e23f97 2^-41: 2^-38.7", false, pos(0, 0x87fef27de5), pos(0, 0x81b06170f9)},
    {"cos, t = g = 0x283a441ff0 2^-41: 2^-38.5", true, pos(-2, 0xfcc1ea114b), pos(0, 0xf83daaeb9a)},
    {"cos, t = 1 - g for the same g: -cos(pi g)", true, pos(2, 0xb943bc010c), neg(0, 0xf83daaeb9a)},
    // Odd multiples of 2^-42 from 1/8 to 1/4 (every one searched; the even ones are above).
    {"sin, t = g = 0xbe380b958f 2^-42: 2^-38.9", false, pos(0, 0x9565c8d54d), pos(0, 0x8d0f8def4a)},
    {"cos, t = g = 0x86361f0303 2^-42: 2^-38.5", true, pos(-1, 0xd2d19c4889), pos(0, 0xea9a7ac3f1)},
    // The nearest of 10^11 random g of other kinds.
    {"sin, t = g = 0x9cd5d6a27f 2^-56: 2^-37.3", false, pos(-15, 0xf65b37fd2b),
     pos(-15, 0xf65b37fc94)},
    {"cos, t = g = 0xcdf24a6602 2^-48: 2^-36.2", true, pos(-6, 0xa1bffd7f35), pos(0, 0xfffcce694c)},
    {"sin, t = g = 0x89dbd9d503 2^-42: 2^-35.8", false, pos(-1, 0xd88c4f4d12),
     pos(-1, 0xd22643046e)},
    // Small sines, nearly pi g: pi m for 40-bit m comes nearest to a midpoint at m = 0x842b5b7640
    // (every m searched).
    {"sin, t = g = 0x842b5b7640 2^-166: 2^-41.4", false, pos(-125, 0xcf9c7475a9),
     pos(-125, 0xcf9c7475a9)},
    {"sin, t = g = 0x842b5b7640 2^-80: 2^-40.4", false, pos(-39, 0xcf9c7475a9),
     pos(-39, 0xcf9c7475a9)},
    {"sin, t = g = 0x874a3c9f76 2^-100: 2^-39.4", false, pos(-59, 0xd48354fb4e),
     pos(-59, 0xd48354fb4f)},
};

TEST(SinCos, HardCases) {
  for (const HardCase& c : kHardCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(c.cosine ? cos(c.x) : sin(c.x)), describe(c.expected));
    EXPECT_EQ(describe(c.cosine ? expected_cos(c.x) : expected_sin(c.x)), describe(c.expected));
  }
}

TEST(SinCos, ExtremeArguments) {
  EXPECT_EQ(describe(sin(kZero)), describe(kZero));
  EXPECT_EQ(describe(cos(kZero)), describe(kOne));
  // x / kPi underflows: sin x is x and cos x is 1 to 40 bits.
  EXPECT_EQ(describe(sin(-kSmallest)), describe(-kSmallest));
  EXPECT_EQ(describe(cos(kSmallest)), describe(kOne));
  // A whole number of half-turns: the cosine is exactly 1 or -1.
  EXPECT_EQ(describe(cos(real::kPi)), describe(-kOne));
  // Huge arguments are whole even numbers of half-turns.
  EXPECT_EQ(describe(sin(kLargest)), describe(kZero));
  EXPECT_EQ(describe(cos(-kLargest)), describe(kOne));
}

}  // namespace
}  // namespace kestrum::testing
