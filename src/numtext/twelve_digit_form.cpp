// The digits come from the value scaled into 1..10 in the real arithmetic itself, then expanded
// exactly from its significand: they are the scaled value's digits, which may differ from the
// real's own in the last place or two.
#include "twelve_digit_form.h"

#include <cstdint>

#include "characters.h"
#include "error_locations.h"
#include "powers_of_ten.h"
#include "real/real.h"

namespace kestrum::numtext {
namespace {

// log10(2) as 77/256, with an offset that keeps the estimate from falling below the true one.
constexpr int kLog2Numerator = 77;
constexpr int kLog2Offset = 5;
constexpr int kLog2Denominator = 256;
constexpr int kLowestEstimate = -38;

constexpr int floor_div(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

// The first estimate of the decimal exponent from the binary one b (2^(b-1) <= |v| < 2^b): it
// is the true exponent or one above it; the lowest estimate is raised so 10^-x stays a real.
int estimate_decimal_exponent(int binary_exponent) {
  const int estimate = floor_div(kLog2Numerator * binary_exponent + kLog2Offset, kLog2Denominator);
  return estimate < kLowestEstimate ? kLowestEstimate : estimate;
}

}  // namespace

TwelveDigitForm twelve_digit_form(real::Real value) {
  TwelveDigitForm form{value.negative(), {}, 0};
  if (value.is_zero()) return form;

  const real::Real one = real::from_whole(1);
  const real::Real ten = real::from_whole(10);
  int exponent = estimate_decimal_exponent(value.exponent());
  real::Real scaled =
      exponent > 0 ? real::div(value.abs(), power_of_ten(exponent), error_locations::kScaleDown)
                   : real::mul(value.abs(), power_of_ten(-exponent), error_locations::kScaleUp);
  if (real::compare(scaled, one) < 0) {
    scaled = real::mul(scaled, ten, error_locations::kScaleByTen);
    --exponent;
  }
  form.exponent = exponent;

  // 1 <= scaled < 10, so its binary exponent is 1 to 4 and the integer part is one digit.
  const int fraction_bits = real::Real::kSignificandBits - scaled.exponent();
  const std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
  std::uint64_t rest = scaled.significand();
  for (auto& digit : form.digits) {
    digit = static_cast<std::uint8_t>(rest >> fraction_bits);
    rest = (rest & fraction_mask) * kDecimalBase;
  }
  return form;
}

}  // namespace kestrum::numtext
