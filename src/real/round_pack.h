// The one rounding step that every arithmetic operation of the real ends in.
#pragma once

#include <bit>
#include <cstdint>

#include "encoding.h"
#include "integers.h"
#include "real/real.h"

namespace kestrum::real::detail {

// The binary64 magnitudes 2^-128, the smallest real, and 2^127, the first beyond the largest.
inline constexpr std::uint64_t kSmallestMagnitude =
    Encoding::bits(Real::from_parts(false, Real::kMinExponent, Real::kHiddenBit));
inline constexpr std::uint64_t kOverflowMagnitude =
    static_cast<std::uint64_t>(Real::kMaxExponent + 1 + Encoding::kFieldBias)
    << Encoding::kFieldShift;

// Raises run-time error 205 at the caller's place.
[[noreturn, gnu::cold]] void raise_overflow(Where where);

// Rounds `bits`, the binary64 encoding of a value of at most 2^1023 in magnitude, to 40 bits,
// nearest, ties to even. The lowest bit is set when the exact value has more bits below; then
// the exact value need only lie strictly between the magnitudes one below and one above, where
// no rounding boundary lies. A rounded magnitude of 2^127 or more raises 205; one below 2^-128
// (zero included) becomes zero.
inline Real round_pack(std::uint64_t bits, Where where) {
  const std::uint64_t rounded = Encoding::round_bits(bits);
  const std::uint64_t magnitude = rounded & ~Encoding::kSignBit;
  // One test for both ends of the range keeps the common path to a single predicted branch.
  if (magnitude - kSmallestMagnitude >= kOverflowMagnitude - kSmallestMagnitude) [[unlikely]] {
    if (magnitude >= kOverflowMagnitude) raise_overflow(where);
    return Real{};
  }
  return Encoding::from_bits(rounded);
}

// Rounds `result`, the hardware's double of an exact result of at most 2^256 in magnitude. The
// hardware rounded to 53 bits, and every real and every midpoint between two neighbouring reals
// has at most 41, so `result` lies on the same side of each midpoint as the exact value does, or
// on the midpoint itself. Only there does it not decide; then side(magnitude) tells whether the
// exact magnitude lies above (+1), on (0) or below (-1) it, and a step of one in the last bit
// stands for the exact value (a midpoint is no power of two: the step stays in the binade).
template <typename Side>
inline Real round_hardware(double result, Side side, Where where) {
  std::uint64_t bits = bits_of(result);
  if ((bits & Encoding::kDroppedMask) == Encoding::kDroppedHalf) [[unlikely]] {
    // The sign stands apart from the magnitude, so a step of the bits steps the magnitude.
    bits += static_cast<std::uint64_t>(std::int64_t{side(bits & ~Encoding::kSignBit)});
  }
  return round_pack(bits, where);
}

// Rounds the value wide * 2^(exponent - 64), with exponent above -1000 and `wide` non-zero with
// bit 0 set when the exact value has more bits below. The normalising shift moves that bit up
// with it, which is harmless while it stays below the half (a shift of at most 22 places): the
// jammed value is still odd and no rounding boundary lies between it and the exact value. The
// top 53 bits then form the binary64 significand, the 11 below jammed into its lowest bit.
template <typename I>
constexpr auto normalized_bits(bool negative, int exponent, typename I::U64 wide) {
  constexpr int kBelowBinary64 = 64 - (Encoding::kFieldShift + 1);
  constexpr std::uint64_t kBelowMask = (std::uint64_t{1} << kBelowBinary64) - 1;
  const auto shift = I::leading_zeros(wide);
  wide = wide << shift;
  // The leading bit of wide lands on the lowest bit of the exponent field and adds its one.
  const auto magnitude =
      ((I::to_u64(exponent - shift + Encoding::kFieldBias - 1) << Encoding::kFieldShift) +
       (wide >> kBelowBinary64)) |
      I::from_condition((wide & kBelowMask) != 0);
  return (negative ? Encoding::kSignBit : 0) | magnitude;
}

inline Real normalize_round_pack(bool negative, int exponent, std::uint64_t wide, Where where) {
  return round_pack(normalized_bits<NativeIntegers>(negative, exponent, wide), where);
}

}  // namespace kestrum::real::detail
