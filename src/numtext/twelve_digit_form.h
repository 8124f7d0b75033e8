// A real as a sign, twelve decimal digits cut off (not rounded) and a decimal exponent: the
// magnitude is d1.d2...d12 * 10^exponent, with d1 not 0 unless the real is zero.
#pragma once

#include <array>
#include <cstdint>

#include "real/real.h"

namespace kestrum::numtext {

inline constexpr int kFormDigits = 12;

struct TwelveDigitForm {
  bool negative;
  std::array<std::uint8_t, kFormDigits> digits;
  int exponent;
};

// The first estimate of the decimal exponent from the binary one b (2^(b-1) <= |v| < 2^b): it
// is the true exponent or one above it; the lowest estimate is raised so 10^-x stays a real.
int estimate_decimal_exponent(int binary_exponent);

TwelveDigitForm twelve_digit_form(real::Real value);

}  // namespace kestrum::numtext
