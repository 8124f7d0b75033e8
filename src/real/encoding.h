// The operations' view of a real's stored bits: the IEEE binary64 encoding of its value.
#pragma once

#include <cstdint>
#include <limits>

#include "real/bit_cast.h"
#include "real/real.h"

namespace kestrum::real::detail {

using real::i128;
using real::u128;

// The hardware double must be binary64 with round-to-nearest and no wider intermediates for the
// operations that start from its results to be exact.
static_assert(std::numeric_limits<double>::is_iec559);
static_assert(std::numeric_limits<double>::digits == 53);
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest);

struct Encoding {
  static constexpr std::uint64_t kSignBit = Real::kSignBit;
  static constexpr int kFieldShift = Real::kFieldShift;
  static constexpr int kFieldBias = Real::kFieldBias;
  static constexpr int kPadBits = Real::kPadBits;
  static constexpr std::uint64_t kFractionMask = Real::kFractionMask;
  static constexpr std::uint64_t kDroppedMask = Real::kDroppedMask;
  static constexpr std::uint64_t kDroppedHalf = Real::kDroppedHalf;

  static constexpr std::uint64_t bits(Real r) { return r.bits_; }
  static constexpr Real from_bits(std::uint64_t bits) { return Real(bits); }
  template <typename Bits>
  static constexpr Bits round_bits(Bits bits) {
    return Real::round_bits_of(bits);
  }
};

// The double of the same value: exact, and free.
inline double to_double(Real r) {
  return real::bit_cast<double>(Encoding::bits(r));
}

inline std::uint64_t bits_of(double d) {
  return real::bit_cast<std::uint64_t>(d);
}

// The 53-bit significand, leading bit included, of a non-zero binary64 magnitude.
constexpr std::uint64_t binary64_significand(std::uint64_t magnitude) {
  return (magnitude & Encoding::kFractionMask) | (std::uint64_t{1} << Encoding::kFieldShift);
}

}  // namespace kestrum::real::detail
