// Division: the hardware quotient of the two doubles, rounded once to 40 bits.
#include <cstdint>

#include "encoding.h"
#include "real/real.h"
#include "round_pack.h"
#include "runtime/error.h"

namespace kestrum::real {

namespace {

using detail::u128;

constexpr int kQuotientShift = detail::Encoding::kFieldShift;  // 52

// The side of the exact quotient relative to the hardware's, `magnitude`, which lies on a
// midpoint, found without division: sa / sb against the hardware significand h * 2^-52 (for
// sa >= sb, quotient in [1, 2)) or h * 2^-53 (quotient in (1/2, 1)), both in one binade since a
// midpoint is no power of two. Cross-multiplied, both sides stay below 2^94.
[[gnu::cold, gnu::noinline]] std::int64_t quotient_side(Real a, Real b, std::uint64_t magnitude) {
  const std::uint64_t dividend = a.significand();
  const std::uint64_t divisor = b.significand();
  const u128 exact = u128{dividend} << (kQuotientShift + (dividend < divisor ? 1 : 0));
  const u128 hardware = u128{detail::binary64_significand(magnitude)} * divisor;
  return (exact > hardware) - (exact < hardware);
}

}  // namespace

// Every quotient of two reals lies within the normal doubles (or is zero); the hardware rounds it
// once to 53 bits, and the one rounding to 40 needs the exact quotient only on a midpoint.
Real div(Real a, Real b, Where where) {
  if (b.is_zero()) [[unlikely]] {
    runtime::raise_error(runtime::Error::kDivisionByZero, where);
  }
  return detail::round_hardware(
      detail::to_double(a) / detail::to_double(b),
      [a, b](std::uint64_t magnitude) { return quotient_side(a, b, magnitude); }, where);
}

}  // namespace kestrum::real
