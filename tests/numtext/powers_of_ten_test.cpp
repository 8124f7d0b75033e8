// Powers of ten as reals, checked against MPFR's correctly rounded ones.
#include "powers_of_ten.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstddef>

#include "real/real.h"
#include "support/mpfr_real.h"

namespace kestrum::numtext {
namespace {

real::Real mpfr_power_of_ten(unsigned long m) {
  mpfr_t power;
  mpfr_init2(power, testing::kRealPrecision);
  mpfr_ui_pow_ui(power, 10, m, MPFR_RNDN);
  const real::Real r = testing::real_from_mpfr(power);
  mpfr_clear(power);
  return r;
}

TEST(PowersOfTen, TableHoldsTheNearestReals) {
  for (std::size_t k = 0; k < kPowersOfTen.size(); ++k) {
    EXPECT_EQ(kPowersOfTen[k], mpfr_power_of_ten(4 * k)) << "10^" << 4 * k;
  }
}

TEST(PowersOfTen, ExactUpToTenToTheSeventeenCloseBeyond) {
  for (int m = 0; m <= kMaxPowerOfTen; ++m) {
    const real::Real power = power_of_ten(m);
    const real::Real nearest = mpfr_power_of_ten(static_cast<unsigned long>(m));
    if (m <= 17) {
      EXPECT_EQ(power, nearest) << "10^" << m;
    } else {
      // Up to three roundings after the table's: a few units of the last place at most.
      ASSERT_EQ(power.exponent(), nearest.exponent()) << "10^" << m;
      const auto a = static_cast<long long>(power.significand());
      const auto b = static_cast<long long>(nearest.significand());
      EXPECT_LE(a > b ? a - b : b - a, 3) << "10^" << m;
    }
  }
}

}  // namespace
}  // namespace kestrum::numtext
