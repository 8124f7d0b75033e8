// The one rounding step that every arithmetic operation of the real ends in.
#pragma once

#include <bit>
#include <cstdint>

#include "real/real.h"

namespace kestrum::real::detail {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// The bits below the 40 kept ones when a wide significand has its leading bit at bit 63.
inline constexpr int kDroppedBits = 64 - Real::kSignificandBits;
inline constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
inline constexpr std::uint64_t kDroppedHalf = std::uint64_t{1} << (kDroppedBits - 1);

// Raises run-time error 205 at the caller's place.
[[noreturn, gnu::cold]] void raise_overflow(Where where);

// Shifts right by `count`, keeping in bit 0 whether any one bit was shifted out ("jamming"), so
// that rounding later still sees an inexact value as inexact. Needs value < 2^63.
constexpr std::uint64_t shift_right_jam(std::uint64_t value, int count) {
  const int n = count < 63 ? count : 63;  // every bit of a value below 2^63 is gone at 63
  const std::uint64_t lost = value & ((std::uint64_t{1} << n) - 1);
  return (value >> n) | static_cast<std::uint64_t>(lost != 0);
}

// Rounds the value wide * 2^(exponent - 64) to 40 bits, nearest, ties to even, and packs it.
// `wide` has its leading bit at bit 63; bit 0 is set when the exact value has more bits below
// (any value between two consecutive wide significands rounds the same way as the odd one).
// A rounded magnitude of 2^127 or more raises 205; one below 2^-128 becomes zero.
inline Real round_pack(bool negative, int exponent, std::uint64_t wide, Where where) {
  std::uint64_t significand = wide >> kDroppedBits;
  // Up when the rest is above the half, or at the half with an odd significand: adding just
  // under a half plus the low bit carries out of the dropped bits exactly then.
  significand += ((wide & kDroppedMask) + (kDroppedHalf - 1) + (significand & 1)) >> kDroppedBits;
  // Rounding all ones up carries into the next binade: 2^40 becomes 2^39 one exponent higher.
  const std::uint64_t carry = significand >> Real::kSignificandBits;
  significand -= carry << (Real::kSignificandBits - 1);
  exponent += static_cast<int>(carry);
  // One test for both ends of the range keeps the common path to a single predicted branch.
  if (static_cast<unsigned>(exponent - Real::kMinExponent) >
      static_cast<unsigned>(Real::kMaxExponent - Real::kMinExponent)) [[unlikely]] {
    if (exponent > Real::kMaxExponent) raise_overflow(where);
    return Real{};
  }
  if (significand == 0) __builtin_unreachable();  // at least 2^39: spares from_parts its test
  return Real::from_parts(negative, exponent, significand);
}

// As round_pack, for a non-zero `wide` whose leading bit may lie below bit 63. The shift moves
// the jammed bit 0 up with it, which is harmless while it stays below the rounding half (a shift
// of at most 22 places): the jammed value is still odd and no rounding boundary lies between it
// and the exact value.
inline Real normalize_round_pack(bool negative, int exponent, std::uint64_t wide, Where where) {
  const int shift = std::countl_zero(wide);
  return round_pack(negative, exponent - shift, wide << shift, where);
}

}  // namespace kestrum::real::detail
