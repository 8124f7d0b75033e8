/*
 * Starts from the nearest table entry at or below the power and multiplies by ten at most three
 * times.
 */
#include "powers_of_ten.h"

#include <cstddef>

#include "error_locations.h"
#include "real/real.h"

namespace kestrum::numtext {

real::Real power_of_ten(int m) {
  const real::Real ten = real::from_whole(10);
  // m = 38 takes entry 9, 10^36, leaving two multiplications.
  real::Real power = kPowersOfTen[static_cast<std::size_t>(m / kPowerStep)];
  for (int i = 0; i < m % kPowerStep; ++i)
    power = real::mul(power, ten, error_locations::kPowerOfTenStep);
  return power;
}

}  // namespace kestrum::numtext
