// Division: a 42-or-43-bit quotient of the significands with its remainder as the sticky bit,
// rounded once.
#include <cstdint>

#include "real/real.h"
#include "real/round_pack.h"
#include "runtime/runtime.h"

namespace kestrum::real {

namespace {

// The dividend's significand scaled by 2^42 puts the quotient in (2^41, 2^43): two bits or more
// beyond the 40 kept, with the remainder for the sticky bit.
constexpr int kQuotientShift = 42;
constexpr double kQuotientScale = 0x1p42;
constexpr int kWideBits = 64;

}  // namespace

Real div(Real a, Real b, Where where) {
  if (b.is_zero()) [[unlikely]] {
    runtime::raise_error(runtime::Error::kDivisionByZero, runtime::location_of(where));
  }
  if (a.is_zero()) return Real{};
  const std::uint64_t dividend = a.significand();
  const std::uint64_t divisor = b.significand();
  // The hardware quotient of the two exact significands is a first guess: correctly rounded, it
  // is floor(dividend * 2^42 / divisor) or one above it (when it rounds up to that integer). The
  // remainder, exact in 64-bit wrap-around because it is below 2^41 in magnitude, decides. This
  // is much faster than a 128-by-64-bit integer division.
  auto quotient = static_cast<std::uint64_t>(static_cast<double>(dividend) /
                                             static_cast<double>(divisor) * kQuotientScale);
  auto remainder = static_cast<std::int64_t>((dividend << kQuotientShift) - quotient * divisor);
  if (remainder < 0) {
    --quotient;
    remainder += static_cast<std::int64_t>(divisor);
  }
  const std::uint64_t wide = quotient | static_cast<std::uint64_t>(remainder != 0);
  // (sa / sb) * 2^(ea - eb) = quotient * 2^(ea - eb - 42) = wide * 2^(exponent - 64)
  return detail::normalize_round_pack(a.negative() != b.negative(),
                                      a.exponent() - b.exponent() - kQuotientShift + kWideBits,
                                      wide, where);
}

}  // namespace kestrum::real
