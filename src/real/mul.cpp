// Multiplication: the hardware product of the two doubles, rounded once to 40 bits.
#include <cstdint>

#include "encoding.h"
#include "real/real.h"
#include "round_pack.h"

namespace kestrum::real {

namespace {

using detail::u128;

// The product of two 40-bit significands lies in [2^78, 2^80).
constexpr int kProductTopBit = 2 * Real::kSignificandBits - 1;
// Shifts that put a 53-bit significand's leading bit at bit 78 or 79 of the exact product.
constexpr int kAlignShift = kProductTopBit - 1 - (detail::Encoding::kFieldShift);

// The side of the exact product relative to the hardware's, `magnitude`, which lies on a
// midpoint: the exact 80-bit product of the significands against the hardware significand
// aligned to the same leading bit (both lie in one binade, a midpoint being no power of two).
[[gnu::cold, gnu::noinline]] std::int64_t product_side(Real a, Real b, std::uint64_t magnitude) {
  const u128 exact = u128{a.significand()} * b.significand();
  const int shift = kAlignShift + static_cast<int>(exact >> kProductTopBit);
  const u128 hardware = u128{detail::binary64_significand(magnitude)} << shift;
  return (exact > hardware) - (exact < hardware);
}

}  // namespace

// Every product of two reals lies within the normal doubles (or is zero); the hardware rounds it
// once to 53 bits, and the one rounding to 40 needs the exact product only on a midpoint.
Real mul(Real a, Real b, Where where) {
  return detail::round_hardware(
      detail::to_double(a) * detail::to_double(b),
      [a, b](std::uint64_t magnitude) { return product_side(a, b, magnitude); }, where);
}

}  // namespace kestrum::real
