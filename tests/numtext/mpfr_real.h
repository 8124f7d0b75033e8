// Reals made and checked with MPFR at the real's own 40-bit precision.
#pragma once

#include <mpfr.h>

#include <string>

#include "real/real.h"

namespace kestrum::testing {

inline constexpr mpfr_prec_t kRealPrecision = real::Real::kSignificandBits;

// The real nearest to a decimal number written out ("0.75", "1e-12", "-9.96").
real::Real nearest_real(const char* decimal);
// The real equal to a 40-bit MPFR value (which must lie in the real's range).
real::Real real_from_mpfr(const mpfr_t value);
// Sets `value` (of precision 40 or more) to the real exactly.
void real_to_mpfr(real::Real r, mpfr_t value);
// The real's parts and its exact value to 20 digits, for failure messages.
std::string describe(real::Real r);

}  // namespace kestrum::testing
