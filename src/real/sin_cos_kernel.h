// sin(pi g) and cos(pi g) for 0 <= g <= 1/4, correctly rounded to a real.
#pragma once

#include <cstdint>

#include "encoding.h"
#include "real/real.h"

namespace kestrum::real::detail {

inline constexpr int kWideBits = 64;  // the width of a Fraction's mantissa

// A non-negative fraction mantissa * 2^(exponent - 64), mantissa with bit 63 set; mantissa 0 is
// the fraction 0. A template for the proof tools, which run the reduction on symbolic integers.
template <typename U64, typename Int>
struct BasicFraction {
  U64 mantissa = 0;
  Int exponent = 0;
};
using Fraction = BasicFraction<std::uint64_t, int>;

// Both take 0 <= g <= 1/4 and give the real nearest to the result, with the sign `negative`
// (zero stays unsigned).
Real sin_pi_kernel(bool negative, Fraction g);
Real cos_pi_kernel(bool negative, Fraction g);

// The kernels' two stages, exposed for the tests of their error bounds.

// A positive value significand * 2^(exponent - 128), the leading bit of the significand at
// bit 123 to 126 and bit 0 set where the stage dropped bits below it.
struct Wide {
  u128 significand = 0;
  int exponent = 0;
};

// Relative error below 2^-58, for 0 < g <= 1/4 (the sine) and 0 <= g <= 1/4 (the cosine).
Wide sin_pi_fast(Fraction g);
Wide cos_pi_fast(Fraction g);
// Relative error below 2^-123, same domains.
Wide sin_pi_accurate(Fraction g);
Wide cos_pi_accurate(Fraction g);

}  // namespace kestrum::real::detail
