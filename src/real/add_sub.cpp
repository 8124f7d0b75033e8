// Addition and subtraction: align the smaller magnitude to the larger, add or subtract the
// significands with sticky bits, round once.
#include "real/real.h"
#include "real/round_pack.h"

namespace kestrum::real {

namespace {

// Places the 40-bit significand at bits 62..23: room above for the carry of a sum, and 23 bits
// below so that a shift of up to 23 places loses nothing.
constexpr int kAlignShift = 23;

Real add_signed(Real a, Real b, bool b_negative, Where where) {
  if (b.is_zero()) return a;
  if (a.is_zero()) return Real::from_parts(b_negative, b.exponent(), b.significand());

  const bool b_larger = b.exponent() > a.exponent() ||
                        (b.exponent() == a.exponent() && b.significand() > a.significand());
  const Real big = b_larger ? b : a;
  const Real small = b_larger ? a : b;
  const bool big_negative = b_larger ? b_negative : a.negative();
  const bool small_negative = b_larger ? a.negative() : b_negative;

  const std::uint64_t big_wide = big.significand() << kAlignShift;
  const std::uint64_t small_wide = detail::shift_right_jam(small.significand() << kAlignShift,
                                                           big.exponent() - small.exponent());
  const std::uint64_t wide =
      big_negative == small_negative ? big_wide + small_wide : big_wide - small_wide;
  if (wide == 0) return Real{};  // exact cancellation gives the one, unsigned zero

  // big_wide = significand * 2^23 stands for significand * 2^(exponent - 40), so the wide value
  // is wide * 2^(exponent - 63).
  return detail::normalize_round_pack(big_negative, big.exponent() + 1, wide, where);
}

}  // namespace

Real add(Real a, Real b, Where where) {
  return add_signed(a, b, b.negative(), where);
}

Real sub(Real a, Real b, Where where) {
  return add_signed(a, b, !b.negative(), where);
}

}  // namespace kestrum::real
