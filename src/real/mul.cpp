// Multiplication: the exact 80-bit product of the significands, rounded once.
#include "real/real.h"
#include "real/round_pack.h"

namespace kestrum::real {

namespace {
// The product lies in [2^78, 2^80); its top 64 bits (with the rest jammed) go to rounding.
constexpr int kProductDrop = 2 * Real::kSignificandBits - 64;
constexpr detail::u128 kProductDropMask = (detail::u128{1} << kProductDrop) - 1;
}  // namespace

Real mul(Real a, Real b, Where where) {
  if (a.is_zero() || b.is_zero()) return Real{};
  const detail::u128 product = detail::u128{a.significand()} * b.significand();
  const std::uint64_t wide = static_cast<std::uint64_t>(product >> kProductDrop) |
                             static_cast<std::uint64_t>((product & kProductDropMask) != 0);
  // product * 2^(ea + eb - 80) = wide * 2^(ea + eb - 64)
  return detail::normalize_round_pack(a.negative() != b.negative(), a.exponent() + b.exponent(),
                                      wide, where);
}

}  // namespace kestrum::real
