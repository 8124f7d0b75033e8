// Square root: the hardware square root of the double, rounded once to 40 bits.
#include <cstdint>

#include "encoding.h"
#include "hardware_sqrt.h"
#include "real/real.h"
#include "round_pack.h"
#include "runtime/error.h"

namespace kestrum::real {

namespace {

using detail::u128;

constexpr int kRootBits = Real::kSignificandBits + 1;  // a midpoint's significant bits
constexpr int kRootDrop = detail::Encoding::kFieldShift + 1 - kRootBits;
constexpr int kRadicandShift = 2 * kRootBits - Real::kSignificandBits;  // 42

// The side of the exact root relative to the hardware's, `magnitude`, which lies on a midpoint
// r = m * 2^(e - 41) with m of 41 bits: a = s * 2^(ea - 40) against r^2 = m^2 * 2^(2e - 82).
// The root of a in [2^(ea-1), 2^ea) has e = ea / 2 for even ea and (ea + 1) / 2 for odd, which
// puts the comparison at s * 2^42 or s * 2^41 against m^2. No real's root is a midpoint (its
// square would have 81 significant bits), so the side is never 0.
[[gnu::cold, gnu::noinline]] std::int64_t root_side(Real a, std::uint64_t magnitude) {
  const std::uint64_t m = detail::binary64_significand(magnitude) >> kRootDrop;
  const u128 square = u128{m} * m;
  const u128 radicand = u128{a.significand()} << (kRadicandShift - (a.exponent() & 1));
  return (radicand > square) - (radicand < square);
}

}  // namespace

// Every root of a real lies within the normal doubles (or is zero); the hardware rounds it once
// to 53 bits, and the one rounding to 40 needs the exact root only on a midpoint.
Real sqrt(Real a, Where where) {
  if (a.negative()) [[unlikely]] {
    runtime::raise_error(runtime::Error::kInvalidOperation, where);
  }
  return detail::round_hardware(
      detail::hardware_sqrt(detail::to_double(a)),
      [a](std::uint64_t magnitude) { return root_side(a, magnitude); }, where);
}

}  // namespace kestrum::real
