#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "mpfr_reference.h"
#include "sin_cos_kernel.h"

namespace kestrum::testing {
namespace {

using real::detail::Fraction;
using real::detail::kWideBits;
using real::detail::Wide;

constexpr mpfr_prec_t kExactPrecision = 400;

// k * 2^p, k > 0
Fraction fraction(std::uint64_t k, int p) {
  const int shift = std::countl_zero(k);
  return {k << shift, p + kWideBits - shift};
}

void set_fraction(mpfr_ptr value, Fraction g) {
  set_uint64_2exp(value, g.mantissa, g.exponent - kWideBits);
}

void set_wide(mpfr_ptr value, Wide w) {
  Mpfr low(kExactPrecision);
  set_uint64_2exp(value, static_cast<std::uint64_t>(w.significand >> kWideBits),
                  w.exponent - kWideBits);
  set_uint64_2exp(low.get(), static_cast<std::uint64_t>(w.significand), w.exponent - 2 * kWideBits);
  mpfr_add(value, value, low.get(), MPFR_RNDN);
}

// log2 of |w - exact| / exact.
double log2_relative_error(Wide w, const Mpfr& exact) {
  Mpfr error(kExactPrecision);
  set_wide(error.get(), w);
  mpfr_sub(error.get(), error.get(), exact.get(), MPFR_RNDN);
  if (mpfr_zero_p(error.get())) return -1000;
  mpfr_div(error.get(), error.get(), exact.get(), MPFR_RNDN);
  return std::log2(std::fabs(mpfr_get_d(error.get(), MPFR_RNDN)));
}

// The leading bit of the significand, which the rounding and the rounding test take to lie at
// bit 123 to 126.
int leading_bit(Wide w) {
  const auto high = static_cast<std::uint64_t>(w.significand >> kWideBits);
  return high == 0 ? -1 : 2 * kWideBits - 1 - std::countl_zero(high);
}

struct Stage {
  const char* name;
  Wide (*sin_pi)(Fraction);
  Wide (*cos_pi)(Fraction);
  double log2_bound;  // relative error
};

const Stage kStages[] = {
    {"fast", real::detail::sin_pi_fast, real::detail::cos_pi_fast, -58},
    {"accurate", real::detail::sin_pi_accurate, real::detail::cos_pi_accurate, -123},
};

// Against sin(pi g) and cos(pi g) to 400 bits, on the arguments that the reduction hands the
// kernels: multiples of 2^-41 up to 1/4 (from |t| >= 1/4) and 40-bit reals below 1/4 of every
// exponent (from smaller |t|), and the ends of the domain.
TEST(SinCosKernels, StagesStayWithinTheirErrorBounds) {
  RealSampler sample(0x57a6e);
  std::uniform_int_distribution<std::uint64_t> multiple(1, std::uint64_t{1} << 39);
  Mpfr g_exact(kExactPrecision);
  Mpfr sin_exact(kExactPrecision);
  Mpfr cos_exact(kExactPrecision);
  for (const Stage& stage : kStages) {
    SCOPED_TRACE(stage.name);
    double worst = -1000;
    for (int i = 0; i < 100'000; ++i) {
      const Fraction g = i == 0       ? fraction(1, -2)   // 1/4
                         : i == 1     ? fraction(1, -41)  // the smallest multiple
                         : i % 2 == 0 ? fraction(multiple(sample.engine()), -41)
                                      : fraction(sample.significand(),
                                                 sample.exponent(Real::kMinExponent, -2) - 40);
      set_fraction(g_exact.get(), g);
      mpfr_sinpi(sin_exact.get(), g_exact.get(), MPFR_RNDN);
      mpfr_cospi(cos_exact.get(), g_exact.get(), MPFR_RNDN);
      const Wide s = stage.sin_pi(g);
      const Wide c = stage.cos_pi(g);
      const double error =
          std::max(log2_relative_error(s, sin_exact), log2_relative_error(c, cos_exact));
      ASSERT_LE(error, stage.log2_bound) << g.mantissa << " * 2^" << g.exponent << " / 2^64";
      ASSERT_TRUE(leading_bit(s) >= 123 && leading_bit(s) <= 126) << leading_bit(s);
      ASSERT_TRUE(leading_bit(c) >= 123 && leading_bit(c) <= 126) << leading_bit(c);
      worst = std::max(worst, error);
    }
    RecordProperty(std::string(stage.name) + "_log2_worst", std::to_string(worst));
  }
}

}  // namespace
}  // namespace kestrum::testing
