// Reals carried to and from MPFR: exactly into MPFR, back to the nearest real at its own 40-bit
// precision. Shared by the tests of the reals and of the number texts.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <string>

#include "real/real.h"

namespace kestrum::testing {

inline constexpr mpfr_prec_t kRealPrecision = real::Real::kSignificandBits;

// 64-bit values to and from GMP and MPFR. Their own calls take an unsigned long, which has only
// 32 bits on some systems (Windows), so the values go in two 32-bit halves.
// Sets `value` to bits * 2^exponent, exactly where its precision holds the bits.
void set_uint64_2exp(mpfr_ptr value, std::uint64_t bits, mpfr_exp_t exponent);
void set_uint64(mpz_ptr value, std::uint64_t bits);
// The low 64 bits of |value|.
std::uint64_t low_uint64(mpz_srcptr value);

// Sets `value` (of precision 40 or more) to the real exactly.
void real_to_mpfr(real::Real r, mpfr_ptr value);
// The real nearest to an MPFR value, which must lie in the real's range.
real::Real real_from_mpfr(mpfr_srcptr value);
// The real nearest to a decimal number written out ("0.75", "1e-12", "-9.96").
real::Real nearest_real(const char* decimal);

// The real's parts and its exact value to 20 digits, for failure messages and for comparing
// reals part by part.
std::string describe(real::Real r);

}  // namespace kestrum::testing
