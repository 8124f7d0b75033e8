// Powers of ten as reals, for scaling a real to one decimal digit before the point.
#pragma once

#include <array>
#include <cstdint>

#include "real/real.h"

namespace kestrum::numtext {

// The table steps by four decimal exponents; the powers between are made by multiplying by ten.
inline constexpr int kPowerStep = 4;
inline constexpr int kTableEntries = 10;  // 10^0 to 10^36
inline constexpr int kMaxPowerOfTen = 38;

namespace detail {

__extension__ using Wide = unsigned __int128;

// The 40-bit real nearest to a whole number below 2^128, ties to even.
consteval real::Real nearest_real(Wide value) {
  int bits = 0;
  for (Wide rest = value; rest != 0; rest >>= 1)
    ++bits;
  constexpr int kKept = real::Real::kSignificandBits;
  if (bits <= kKept) {
    return real::Real::from_parts(false, bits, static_cast<std::uint64_t>(value) << (kKept - bits));
  }
  const int dropped = bits - kKept;
  auto significand = static_cast<std::uint64_t>(value >> dropped);
  const Wide remainder = value & ((Wide{1} << dropped) - 1);
  const Wide half = Wide{1} << (dropped - 1);
  if (remainder > half || (remainder == half && (significand & 1u) != 0)) ++significand;
  if (significand > real::Real::kSignificandMax) {
    significand >>= 1;
    ++bits;
  }
  return real::Real::from_parts(false, bits, significand);
}

consteval std::array<real::Real, kTableEntries> table_of_powers() {
  std::array<real::Real, kTableEntries> table{};
  Wide power = 1;
  for (auto& entry : table) {
    entry = nearest_real(power);
    for (int i = 0; i < kPowerStep; ++i)
      power *= 10;
  }
  return table;
}

}  // namespace detail

// The reals nearest to 10^0, 10^4, ..., 10^36.
inline constexpr std::array<real::Real, kTableEntries> kPowersOfTen = detail::table_of_powers();

// 10^m for 0 <= m <= 38: the table's entry for 4 * floor(m / 4), times ten (m mod 4) times in
// real arithmetic. Exact up to 10^17.
real::Real power_of_ten(int m);

}  // namespace kestrum::numtext
