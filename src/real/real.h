// The program's real: a sign, a 40-bit significand with its leading bit, and a binary exponent.
// Magnitudes run from 2^-128 to 2^127 - 2^87; zero is exact and unsigned; there is no infinity
// and no not-a-number. Every operation delivers the real nearest to the exact result, ties to
// even; guards raise run-time errors at the call.
#pragma once

#include <cstdint>
#include <source_location>

namespace kestrum::real {

class Real {
 public:
  static constexpr int kSignificandBits = 40;
  static constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << (kSignificandBits - 1);
  static constexpr std::uint64_t kSignificandMax = (std::uint64_t{1} << kSignificandBits) - 1;
  // A non-zero real is significand * 2^(exponent - 40), with 2^(exponent-1) <= |x| < 2^exponent.
  static constexpr int kMinExponent = -127;  // smallest magnitude 2^-128
  static constexpr int kMaxExponent = 127;   // largest magnitude 2^127 - 2^87

  constexpr Real() = default;  // zero

  // A normalised real from its parts; significand in [kHiddenBit, kSignificandMax] and exponent
  // in [kMinExponent, kMaxExponent], or significand 0 for zero (sign and exponent then ignored).
  static constexpr Real from_parts(bool negative, int exponent, std::uint64_t significand) {
    Real r;
    if (significand != 0) {
      r.negative_ = negative;
      r.exponent_ = static_cast<std::int16_t>(exponent);
      r.significand_ = significand;
    }
    return r;
  }

  constexpr bool is_zero() const { return significand_ == 0; }
  constexpr bool negative() const { return negative_; }
  constexpr int exponent() const { return exponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  constexpr Real operator-() const { return from_parts(!negative_, exponent_, significand_); }
  constexpr Real abs() const { return from_parts(false, exponent_, significand_); }

  friend constexpr bool operator==(const Real&, const Real&) = default;

 private:
  std::uint64_t significand_ = 0;
  std::int16_t exponent_ = 0;
  bool negative_ = false;
};

using Where = std::source_location;

// Exact: every 32-bit whole number is a real.
Real from_whole(std::int32_t value);

// Rounded to nearest, ties to even. A rounded magnitude of 2^127 or more is run-time error 205;
// one below 2^-128 becomes zero. Division by zero (0/0 included) is run-time error 200.
Real add(Real a, Real b, Where where = Where::current());
Real sub(Real a, Real b, Where where = Where::current());
Real mul(Real a, Real b, Where where = Where::current());
Real div(Real a, Real b, Where where = Where::current());
// Correctly rounded; the square root of a negative real is run-time error 207.
Real sqrt(Real a, Where where = Where::current());

// To a 32-bit whole number: round() takes halves away from zero, trunc() drops the fraction.
// Outside the 32-bit range: run-time error 207.
std::int32_t round(Real a, Where where = Where::current());
std::int32_t trunc(Real a, Where where = Where::current());

// Ordering: negative, zero or positive as a is below, equal to or above b.
int compare(Real a, Real b);

// The real nearest to pi: 3.14159265358830452896654605865478515625.
inline constexpr Real kPi = Real::from_parts(false, 2, 0xC90FDAA221ull);

// Sine and cosine of an argument in radians, reduced against kPi (see sin_cos.cpp for the
// domain, method and error bound). The sine of (d * kPi) / 180 is exactly zero for every
// multiple d of 180 from -9360 to 9360.
Real sin(Real x);
Real cos(Real x);

}  // namespace kestrum::real
