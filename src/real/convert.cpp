// Conversions between the real and 32-bit whole numbers.
#include <cstdint>

#include "encoding.h"
#include "real/real.h"
#include "runtime/error.h"

namespace kestrum::real {

namespace {

// Magnitudes a 32-bit signed result can take.
constexpr std::uint64_t kLargestPositive = 0x7FFFFFFFu;
constexpr std::uint64_t kLargestNegative = 0x80000000u;
// From this exponent on |a| >= 2^32: out of range for either sign, rounded or truncated.
constexpr int kOutOfRangeExponent = 33;

enum class Rounding : std::uint8_t { kNearest, kTowardZero };

std::int32_t to_whole(Real a, Rounding rounding, Where where) {
  if (a.is_zero() || a.exponent() < 0) return 0;  // |a| < 1/2
  if (a.exponent() >= kOutOfRangeExponent) {
    runtime::raise_error(runtime::Error::kInvalidOperation, where);
  }
  // a = significand * 2^-(fraction bits); exponent 0 to 32 leaves 40 to 8 fraction bits.
  const int fraction_bits = Real::kSignificandBits - a.exponent();
  const std::uint64_t half =
      rounding == Rounding::kNearest ? std::uint64_t{1} << (fraction_bits - 1) : 0;
  const std::uint64_t magnitude = (a.significand() + half) >> fraction_bits;
  if (magnitude > (a.negative() ? kLargestNegative : kLargestPositive)) {
    runtime::raise_error(runtime::Error::kInvalidOperation, where);
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(a.negative() ? -value : value);
}

}  // namespace

std::int32_t round(Real a, Where where) {
  return to_whole(a, Rounding::kNearest, where);
}

std::int32_t trunc(Real a, Where where) {
  return to_whole(a, Rounding::kTowardZero, where);
}

}  // namespace kestrum::real
