// Division: a 63-or-64-bit quotient of the significands with its remainder as the sticky bit,
// rounded once.
#include "real/real.h"
#include "real/round_pack.h"
#include "runtime/runtime.h"

namespace kestrum::real {

namespace {
// The dividend's significand scaled by 2^63 puts the quotient in (2^62, 2^64).
constexpr int kQuotientShift = 63;
}  // namespace

Real div(Real a, Real b, Where where) {
  if (b.is_zero()) [[unlikely]] {
    runtime::raise_error(runtime::Error::kDivisionByZero, runtime::location_of(where));
  }
  if (a.is_zero()) return Real{};
  const detail::u128 dividend = detail::u128{a.significand()} << kQuotientShift;
  const std::uint64_t divisor = b.significand();
  const auto quotient = static_cast<std::uint64_t>(dividend / divisor);
  const bool inexact = static_cast<std::uint64_t>(dividend) != quotient * divisor;
  // (sa / sb) * 2^(ea - eb) = quotient * 2^(ea - eb - 63)
  return detail::normalize_round_pack(a.negative() != b.negative(), a.exponent() - b.exponent() + 1,
                                      quotient | static_cast<std::uint64_t>(inexact), where);
}

}  // namespace kestrum::real
