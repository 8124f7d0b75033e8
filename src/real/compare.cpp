// Ordering of reals through one signed key per value.
#include <cstdint>

#include "real/real.h"

namespace kestrum::real {

namespace {

// Lifts every exponent above zero so that (exponent, significand) orders the magnitudes as one
// positive integer; zero keeps key 0.
constexpr int kExponentBias = 1 - Real::kMinExponent;

std::int64_t order_key(Real a) {
  if (a.is_zero()) return 0;
  const auto magnitude = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(a.exponent() + kExponentBias) << Real::kSignificandBits) |
      a.significand());
  return a.negative() ? -magnitude : magnitude;
}

}  // namespace

int compare(Real a, Real b) {
  const std::int64_t ka = order_key(a);
  const std::int64_t kb = order_key(b);
  return (ka > kb) - (ka < kb);
}

}  // namespace kestrum::real
