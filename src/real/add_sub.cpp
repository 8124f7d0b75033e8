// Addition and subtraction: the hardware sum of the two doubles, rounded once to 40 bits.
#include <cstdint>

#include "encoding.h"
#include "real/real.h"
#include "round_pack.h"

namespace kestrum::real {

namespace {

// The side of the exact sum x + y relative to its rounded double s, in magnitude. The error
// e = x + y - s is itself a double, found exactly by the six operations of the two-sum method
// (valid for any order of magnitudes); e with the sign of s makes the exact sum larger.
[[gnu::cold, gnu::noinline]] std::int64_t sum_side(double x, double y, double s) {
  const double y_part = s - x;
  const double x_part = s - y_part;
  const double e = (x - x_part) + (y - y_part);
  if (e == 0) return 0;
  return ((detail::bits_of(e) ^ detail::bits_of(s)) & detail::Encoding::kSignBit) == 0 ? 1 : -1;
}

// Every sum of two reals lies within the normal doubles, and the hardware rounds it once to 53
// bits; the one rounding to 40 then needs the error only where that lands on a midpoint. An exact
// cancellation gives +0, which becomes the one zero.
Real sum(double x, double y, Where where) {
  const double s = x + y;
  return detail::round_hardware(
      s, [x, y, s](std::uint64_t) { return sum_side(x, y, s); }, where);
}

}  // namespace

Real add(Real a, Real b, Where where) {
  return sum(detail::to_double(a), detail::to_double(b), where);
}

Real sub(Real a, Real b, Where where) {
  return sum(detail::to_double(a), -detail::to_double(b), where);
}

}  // namespace kestrum::real
