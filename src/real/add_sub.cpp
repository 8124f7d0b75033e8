// Addition and subtraction: align the smaller magnitude to the larger, add or subtract the
// significands with sticky bits, round once.
#include "real/real.h"
#include "real/round_pack.h"

namespace kestrum::real {

namespace {

// Places the 40-bit significand at bits 62..23: room above for the carry of a sum, and 23 bits
// below so that a shift of up to 23 places loses nothing.
constexpr int kAlignShift = 23;

// Lifts every exponent above zero so that exponent and significand, side by side, order the
// magnitudes as one integer.
constexpr int kExponentBias = 1 - Real::kMinExponent;

constexpr std::uint64_t magnitude_key(Real r) {
  return (static_cast<std::uint64_t>(r.exponent() + kExponentBias) << Real::kSignificandBits) |
         r.significand();
}

// The order of the operands and the choice between sum and difference are data-dependent and
// unpredictable, so both are made with masks rather than branches.
Real add_signed(Real a, Real b, bool b_negative, Where where) {
  if (b.is_zero()) return a;
  if (a.is_zero()) return Real::from_parts(b_negative, b.exponent(), b.significand());

  const std::uint64_t key_a = magnitude_key(a);
  const std::uint64_t key_b = magnitude_key(b);
  const std::uint64_t swap = std::uint64_t{0} - static_cast<std::uint64_t>(key_b > key_a);
  const std::uint64_t key_big = key_a ^ ((key_a ^ key_b) & swap);
  const std::uint64_t key_small = key_a ^ key_b ^ key_big;
  const bool big_negative = swap != 0 ? b_negative : a.negative();
  const std::uint64_t subtract =
      std::uint64_t{0} - static_cast<std::uint64_t>(a.negative() != b_negative);

  const auto big_exponent = static_cast<int>(key_big >> Real::kSignificandBits) - kExponentBias;
  const auto small_exponent = static_cast<int>(key_small >> Real::kSignificandBits) - kExponentBias;
  const std::uint64_t big_wide = (key_big & Real::kSignificandMax) << kAlignShift;
  const std::uint64_t small_wide = detail::shift_right_jam(
      (key_small & Real::kSignificandMax) << kAlignShift, big_exponent - small_exponent);
  // Two's complement negation under the mask turns the sum into the difference.
  const std::uint64_t wide = big_wide + ((small_wide ^ subtract) - subtract);
  if (wide == 0) return Real{};  // exact cancellation gives the one, unsigned zero

  // big_wide = significand * 2^23 stands for significand * 2^(exponent - 40), so the wide value
  // is wide * 2^(exponent - 63).
  return detail::normalize_round_pack(big_negative, big_exponent + 1, wide, where);
}

}  // namespace

Real add(Real a, Real b, Where where) {
  return add_signed(a, b, b.negative(), where);
}

Real sub(Real a, Real b, Where where) {
  return add_signed(a, b, !b.negative(), where);
}

}  // namespace kestrum::real
