/*
 * Converts between the project's reals, 64-bit integers and GMP or MPFR numbers. Going out, a
 * real's significand is scaled by its exponent; coming back, a value is rounded to 40 bits and
 * split into sign, exponent and significand. Each function clears the temporaries it initialises.
 */
#include "support/mpfr_real.h"

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <string>

namespace kestrum::testing {
namespace {
constexpr int kHalfBits = 32;
constexpr std::uint64_t kLowHalf = 0xFFFF'FFFF;
}  // namespace

void set_uint64_2exp(mpfr_ptr value, std::uint64_t bits, mpfr_exp_t exponent) {
  mpfr_t low;
  mpfr_init2(low, kHalfBits);
  // Both halves are set exactly, given 32 bits of precision in the target, so only the addition
  // can round.
  mpfr_set_ui_2exp(low, static_cast<unsigned long>(bits & kLowHalf), exponent, MPFR_RNDN);
  mpfr_set_ui_2exp(value, static_cast<unsigned long>(bits >> kHalfBits), exponent + kHalfBits,
                   MPFR_RNDN);
  mpfr_add(value, value, low, MPFR_RNDN);
  mpfr_clear(low);
}

void set_uint64(mpz_ptr value, std::uint64_t bits) {
  mpz_set_ui(value, static_cast<unsigned long>(bits >> kHalfBits));
  mpz_mul_2exp(value, value, kHalfBits);
  mpz_add_ui(value, value, static_cast<unsigned long>(bits & kLowHalf));
}

std::uint64_t low_uint64(mpz_srcptr value) {
  mpz_t low;
  mpz_t high;
  mpz_inits(low, high, nullptr);
  mpz_abs(low, value);
  // Cutting to 64 bits first keeps the high half within 32 bits, so mpz_get_ui loses nothing even
  // from a 32-bit unsigned long.
  mpz_fdiv_r_2exp(low, low, 2 * kHalfBits);
  mpz_fdiv_q_2exp(high, low, kHalfBits);
  const std::uint64_t bits = (static_cast<std::uint64_t>(mpz_get_ui(high)) << kHalfBits) |
                             (static_cast<std::uint64_t>(mpz_get_ui(low)) & kLowHalf);
  mpz_clears(low, high, nullptr);
  return bits;
}

void real_to_mpfr(real::Real r, mpfr_ptr value) {
  mpfr_set_ui(value, 0, MPFR_RNDN);
  if (r.is_zero()) return;
  // The significand counts as an integer: 1 has significand 2^39 and exponent 1, giving 2^39 *
  // 2^(1-40).
  set_uint64_2exp(value, r.significand(), r.exponent() - real::Real::kSignificandBits);
  if (r.negative()) mpfr_neg(value, value, MPFR_RNDN);
}

real::Real real_from_mpfr(mpfr_srcptr value) {
  // Zero has no exponent for mpfr_get_exp to return.
  if (mpfr_zero_p(value)) return real::Real{};
  mpfr_t rounded;
  mpfr_init2(rounded, kRealPrecision);
  mpfr_set(rounded, value, MPFR_RNDN);
  mpz_t significand;
  mpz_init(significand);
  // get_z_2exp gives the significand as a 40-bit integer; get_exp the exponent e with
  // 2^(e-1) <= |value| < 2^e, the real's own convention.
  mpfr_get_z_2exp(significand, rounded);
  mpz_abs(significand, significand);
  const std::uint64_t bits = low_uint64(significand);
  // Read after rounding, which can carry: 1 - 2^-42 has exponent 0 but rounds to 1, whose exponent
  // is 1.
  const auto exponent = static_cast<int>(mpfr_get_exp(rounded));
  const bool negative = mpfr_sgn(rounded) < 0;
  mpz_clear(significand);
  mpfr_clear(rounded);
  return real::Real::from_parts(negative, exponent, bits);
}

real::Real nearest_real(const char* decimal) {
  mpfr_t value;
  // Parsing straight to 40 bits rounds once; a wider intermediate could round twice.
  mpfr_init2(value, kRealPrecision);
  mpfr_set_str(value, decimal, 10, MPFR_RNDN);
  const real::Real r = real_from_mpfr(value);
  mpfr_clear(value);
  return r;
}

std::string describe(real::Real r) {
  mpfr_t value;
  mpfr_init2(value, kRealPrecision);
  real_to_mpfr(r, value);
  char text[96];
  mpfr_snprintf(text, sizeof text, "%c exponent %d significand %#llx (%.20Rg)",
                r.negative() ? '-' : '+', r.exponent(),
                static_cast<unsigned long long>(r.significand()), value);
  mpfr_clear(value);
  return text;
}

}  // namespace kestrum::testing
