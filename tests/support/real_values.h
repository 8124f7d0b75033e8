// Short names for reals written by their parts, for the boundary tables, and the ends of the
// real's range.
#pragma once

#include <cstdint>

#include "real/real.h"

namespace kestrum::testing {

inline constexpr std::uint64_t kH = real::Real::kHiddenBit;       // significand of a power of 2
inline constexpr std::uint64_t kM = real::Real::kSignificandMax;  // all 40 bits set

// significand * 2^(exponent - 40)
constexpr real::Real pos(int exponent, std::uint64_t significand) {
  return real::Real::from_parts(false, exponent, significand);
}
constexpr real::Real neg(int exponent, std::uint64_t significand) {
  return real::Real::from_parts(true, exponent, significand);
}
constexpr real::Real power_of_two(int k) {
  return pos(k + 1, kH);
}

inline constexpr real::Real kZero{};
inline constexpr real::Real kOne = power_of_two(0);
inline constexpr real::Real kLargest = pos(real::Real::kMaxExponent, kM);  // 2^127 - 2^87
inline constexpr real::Real kSmallest = power_of_two(-128);

}  // namespace kestrum::testing
