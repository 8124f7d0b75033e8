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

TwelveDigitForm twelve_digit_form(real::Real value);

}  // namespace kestrum::numtext
