// sin(pi g) and cos(pi g) for 0 <= g <= 1/4, in 64-bit fixed point, rounded once to a real.
#pragma once

#include <cstdint>

#include "real/real.h"

namespace kestrum::real::detail {

inline constexpr int kWideBits = 64;  // the width of a Fraction's mantissa

// A non-negative fraction mantissa * 2^(exponent - 64), mantissa with bit 63 set; mantissa 0 is
// the fraction 0.
struct Fraction {
  std::uint64_t mantissa = 0;
  int exponent = 0;
};

// Both take 0 <= g <= 1/4 and give the result with the sign `negative` (zero stays unsigned).
// Relative error before the final rounding: below 2^-58.
Real sin_pi_kernel(bool negative, Fraction g);
Real cos_pi_kernel(bool negative, Fraction g);

}  // namespace kestrum::real::detail
