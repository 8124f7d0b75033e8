/*
 * Carries reals to and from MPFR as sign, exponent and integer significand; decimal text and the
 * printed description go through the same two conversions.
 */
#include "support/mpfr_real.h"

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <string>

namespace kestrum::testing {

void real_to_mpfr(real::Real r, mpfr_ptr value) {
  mpfr_set_ui(value, 0, MPFR_RNDN);
  if (r.is_zero()) return;
  // The significand is taken as an integer, so its width comes off the exponent: 1.0 has exponent
  // 1 and significand 2^39, giving 2^39 * 2^(1-40) = 1.
  mpfr_set_ui_2exp(value, static_cast<unsigned long>(r.significand()),
                   r.exponent() - real::Real::kSignificandBits, MPFR_RNDN);
  if (r.negative()) mpfr_neg(value, value, MPFR_RNDN);
}

real::Real real_from_mpfr(mpfr_srcptr value) {
  // Zero of either sign leaves here, as mpfr_get_exp is undefined for it.
  if (mpfr_zero_p(value)) return real::Real{};
  mpfr_t rounded;
  mpfr_init2(rounded, kRealPrecision);
  // Rounding can carry into the next power of two, so the exponent must come from this copy.
  mpfr_set(rounded, value, MPFR_RNDN);
  mpz_t significand;
  mpz_init(significand);
  // get_z_2exp gives the significand as a 40-bit integer; get_exp the exponent e with
  // 2^(e-1) <= |value| < 2^e, the real's own convention.
  mpfr_get_z_2exp(significand, rounded);
  mpz_abs(significand, significand);
  const auto bits = static_cast<std::uint64_t>(mpz_get_ui(significand));
  const auto exponent = static_cast<int>(mpfr_get_exp(rounded));
  const bool negative = mpfr_sgn(rounded) < 0;
  mpz_clear(significand);
  mpfr_clear(rounded);
  return real::Real::from_parts(negative, exponent, bits);
}

real::Real nearest_real(const char* decimal) {
  mpfr_t value;
  mpfr_init2(value, kRealPrecision);
  // Rounds once: at this precision real_from_mpfr has nothing left to round.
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
