// The program's real: a sign, a 40-bit significand with its leading bit, and a binary exponent.
// Magnitudes run from 2^-128 to 2^127 - 2^87; zero is exact and unsigned; there is no infinity
// and no not-a-number. Every arithmetic operation is correctly rounded: it delivers the real
// nearest to the exact result, ties to even; sine and cosine are correctly rounded functions of
// the argument reduced against kPi (below). Guards raise run-time errors at the location the
// caller names.
#pragma once

#include <bit>
#include <cstdint>

#include "real/bit_cast.h"
#include "real/wide.h"
#include "runtime/error.h"

namespace kestrum::real {

namespace detail {
struct Encoding;  // the operations' access to the stored bits (real/encoding.h)
}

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
    if (significand == 0) return Real{};
    // The leading bit of the significand lands on the lowest bit of the exponent field and
    // adds the one that the field is short of.
    return Real((negative ? kSignBit : 0) |
                ((static_cast<std::uint64_t>(exponent + kFieldBias - 1) << kFieldShift) +
                 (significand << kPadBits)));
  }

  constexpr bool is_zero() const { return bits_ == 0; }
  constexpr bool negative() const { return (bits_ & kSignBit) != 0; }
  constexpr int exponent() const {
    return is_zero() ? 0 : static_cast<int>((bits_ >> kFieldShift) & kFieldMask) - kFieldBias;
  }
  constexpr std::uint64_t significand() const {
    return is_zero() ? 0 : ((bits_ & kFractionMask) >> kPadBits) | kHiddenBit;
  }

  constexpr Real operator-() const { return is_zero() ? Real{} : Real(bits_ ^ kSignBit); }
  constexpr Real abs() const { return Real(bits_ & ~kSignBit); }

  friend constexpr bool operator==(const Real&, const Real&) = default;

  // Exact: every 32-bit whole number has at most 32 significant bits, so the double of the same
  // value is its encoding. Inline, so that constant reals need no start-up code.
  friend constexpr Real from_whole(std::int32_t value) {
    return Real(real::bit_cast<std::uint64_t>(static_cast<double>(value)));
  }

  // The real nearest to a whole number below 2^126, ties to even, by the operations' own rounding
  // step: for tables of constants, made at compile time.
  friend constexpr Real nearest_whole(u128 value) {
    if (value == 0) return Real{};
    const auto high = static_cast<std::uint64_t>(value >> 64);
    const int bits = high != 0 ? 128 - std::countl_zero(high)
                               : 64 - std::countl_zero(static_cast<std::uint64_t>(value));
    // The leading 53 bits as a binary64 significand, those below jammed into its lowest bit.
    const int below = bits - (kFieldShift + 1);
    const u128 below_mask = below > 0 ? (u128{1} << below) - 1 : 0;
    const auto top = static_cast<std::uint64_t>(below > 0 ? value >> below : value << -below) |
                     static_cast<std::uint64_t>((value & below_mask) != 0);
    // The leading bit lands on the lowest bit of the exponent field and adds its one.
    return Real(
        round_bits((static_cast<std::uint64_t>(bits + kFieldBias - 1) << kFieldShift) + top));
  }

 private:
  friend struct detail::Encoding;

  // The stored bits are the IEEE binary64 encoding of the value, so that the hardware double
  // can work on a real as it is, magnitudes order as integers and a real fills one register:
  // sign in bit 63, exponent + kFieldBias in bits 62..52, the significand below its leading bit
  // in bits 51..13 and zeros in the 13 bits below. Zero is all zeros: one zero, unsigned.
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  static constexpr int kFieldShift = 52;
  static constexpr std::uint64_t kFieldMask = 0x7FF;
  static constexpr int kFieldBias = 1022;  // 2^(e-1) <= |x| < 2^e is binary64 exponent e - 1
  static constexpr int kPadBits = kFieldShift - (kSignificandBits - 1);
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFieldShift) - 1;
  // The 13 bits of a binary64 significand below the 40 kept: the guard bit (the half) and 12
  // sticky bits below it.
  static constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kPadBits) - 1;
  static constexpr std::uint64_t kDroppedHalf = std::uint64_t{1} << (kPadBits - 1);

  explicit constexpr Real(std::uint64_t bits) : bits_(bits) {}

  // The one rounding step of every operation: binary64 `bits`, whose lowest bit is set when the
  // exact value has more bits below, rounded to the 40 bits kept, nearest, ties to even. Up when
  // the rest is above the half, or at the half with an odd kept part: adding just under a half
  // plus the lowest kept bit carries out of the dropped bits exactly then. The carry runs on into
  // the exponent field, so all ones round up to the next power of two by themselves; it never
  // reaches the sign, which therefore needs no separate handling.
  // A template, so that the proof tools can run the same step on symbolic bits.
  template <typename Bits>
  static constexpr Bits round_bits_of(Bits bits) {
    const Bits odd = (bits >> kPadBits) & 1;
    return (bits + (kDroppedHalf - 1) + odd) & ~kDroppedMask;
  }
  static constexpr std::uint64_t round_bits(std::uint64_t bits) { return round_bits_of(bits); }

  std::uint64_t bits_ = 0;
};

// The failure point a guard raises its run-time error at: the caller's named location.
using Where = runtime::Location;

// Exact: every 32-bit whole number is a real (defined with the class).
constexpr Real from_whole(std::int32_t value);
// The nearest real to a whole number below 2^126, ties to even (defined with the class).
constexpr Real nearest_whole(u128 value);

// Rounded to nearest, ties to even. A rounded magnitude of 2^127 or more is run-time error 205;
// one below 2^-128 becomes zero. Division by zero (0/0 included) is run-time error 200.
Real add(Real a, Real b, Where where = runtime::kNoLocation);
Real sub(Real a, Real b, Where where = runtime::kNoLocation);
Real mul(Real a, Real b, Where where = runtime::kNoLocation);
Real div(Real a, Real b, Where where = runtime::kNoLocation);
// Correctly rounded; the square root of a negative real is run-time error 207.
Real sqrt(Real a, Where where = runtime::kNoLocation);

// To a 32-bit whole number: round() takes halves away from zero, trunc() drops the fraction.
// Outside the 32-bit range: run-time error 207.
std::int32_t round(Real a, Where where = runtime::kNoLocation);
std::int32_t trunc(Real a, Where where = runtime::kNoLocation);

// Ordering: negative, zero or positive as a is below, equal to or above b.
int compare(Real a, Real b);

// The real nearest to pi: 3.14159265358830452896654605865478515625.
inline constexpr Real kPi = Real::from_parts(false, 2, 0xC90FDAA221ull);

// Sine and cosine of an argument in radians, reduced against kPi: correctly rounded, the real
// nearest to sin(pi t) and cos(pi t) for t = x / kPi rounded (see sin_cos.cpp for the domain,
// method and error bound). The sine is exactly zero wherever t is a whole number.
Real sin(Real x);
Real cos(Real x);

}  // namespace kestrum::real
