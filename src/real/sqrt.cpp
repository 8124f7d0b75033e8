// Square root: the integer square root of the significand scaled to 84 or 85 bits, its
// remainder as the sticky bit, rounded once.
#include <cmath>
#include <cstdint>

#include "real/real.h"
#include "real/round_pack.h"
#include "runtime/runtime.h"

namespace kestrum::real {

namespace {

// Scaling the significand by 2^44 or 2^45 (whichever makes the exponent even) gives a root of
// 42 or 43 bits: two or more bits beyond the 40 kept, with the remainder for the sticky bit.
constexpr int kRadicandShift = 44;
constexpr double kRadicandScale[2] = {0x1p44, 0x1p45};
constexpr int kWideBits = 64;

}  // namespace

Real sqrt(Real a, Where where) {
  if (a.is_zero()) return Real{};
  if (a.negative()) [[unlikely]] {
    runtime::raise_error(runtime::Error::kInvalidOperation, runtime::location_of(where));
  }
  // a = significand * 2^unit with unit = exponent - 40; the radicand significand * 2^shift
  // has unit - shift even, so sqrt(a) = sqrt(radicand) * 2^((unit - shift) / 2).
  const int unit = a.exponent() - Real::kSignificandBits;
  const int shift = kRadicandShift + (unit & 1);
  const std::uint64_t significand = a.significand();

  // The hardware square root of the exactly representable radicand is a first guess: correctly
  // rounded, it is floor(sqrt(radicand)) or one above it (when it rounds up to that integer).
  // The remainder, exact in 64-bit wrap-around because it is below 2^45 in magnitude, decides.
  const double radicand = static_cast<double>(significand) * kRadicandScale[unit & 1];
  auto root = static_cast<std::uint64_t>(std::sqrt(radicand));
  auto remainder =
      static_cast<std::int64_t>((significand << shift) - root * root);  // radicand mod 2^64
  if (remainder < 0) {
    --root;
    remainder += static_cast<std::int64_t>(2 * root + 1);
  }
  const std::uint64_t wide = root | static_cast<std::uint64_t>(remainder != 0);
  // root * 2^((unit - shift) / 2) = wide * 2^(exponent - 64) with exponent = that + 64
  return detail::normalize_round_pack(false, (unit - shift) / 2 + kWideBits, wide, where);
}

}  // namespace kestrum::real
