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

consteval std::array<real::Real, kTableEntries> table_of_powers() {
  std::array<real::Real, kTableEntries> table{};
  real::u128 power = 1;
  for (auto& entry : table) {
    entry = real::nearest_whole(power);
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
