// The two stages of the sine and cosine kernels, written once over a small set of fixed-point
// steps. The program instantiates them with IntegerSteps (below), the 64- and 128-bit integers;
// the proof tool (tools/sin_cos_proof/gappa_steps.h) instantiates the same templates with a
// tracing arithmetic that writes, while it runs this code, the Gappa script of what it computed.
// So whatever these templates do is what is proved: a change to a step, a coefficient or the
// order of the steps changes the script, and with it the proved bound, or makes the proof fail.
//
// The steps, each with its exact meaning (the proof relies on nothing else about them):
// - square<bits>(g): floor(g^2 2^bits) / 2^bits, g^2 truncated to `bits` fraction bits;
// - constant(c, bits): c / 2^bits;
// - a + b, a - b: exact sums of values with the same fraction bits, in the integer type of the
//   values (the proof bounds every one to fit it);
// - high_product(a, z): a z truncated toward minus infinity to the fraction bits of a, z having
//   as many fraction bits as its integer type has bits;
// - scaled_product(g, s, bits): g s exact, as a Wide; jammed_product(g, s, bits): g s truncated
//   to the 128 bits of a Wide, bit 0 set where bits were dropped (within one unit below the
//   exact product's truncation, at or above it);
// - wide(s, bits): s as a Wide, exact.
// The integer bodies of the steps are proved against these meanings by the proof tool where they
// are more than one C++ operation (both high products, the squares, the jam), and the tests
// compare them with MPFR.
#pragma once

#include <array>
#include <cstdint>

#include "encoding.h"
#include "integers.h"
#include "sin_cos_kernel.h"

namespace kestrum::real::detail {

// --- fast stage: 64-bit signed fixed point --------------------------------------------------

inline constexpr int kFixedBits = 60;  // the coefficients are value * 2^60, rounded

// (-1)^k pi^(2k+1) / (2k+1)!, k = 0..9
inline constexpr std::array<std::int64_t, 10> kSinCoefficients = {
    3622009729038561421, -5957967193751243515, 2940138961849664421, -690904962802041567,
    94707759188965404,   -8497528335533855,    537610532427990,     -25266682271063,
    916809406410,        -26457737288};
// (-1)^k pi^(2k) / (2k)!, k = 0..9
inline constexpr std::array<std::int64_t, 10> kCosCoefficients = {
    1152921504606846976, -5689439577989151081, 4679376491554475725, -1539453160513337852,
    271317744433452895,  -29753320050600495,   2224647716048689,    -120639521369162,
    4961101462710,       -160013427551};

// --- accurate stage: 128-bit unsigned fixed point -------------------------------------------

inline constexpr int kAccurateBits = 125;  // the coefficients are value * 2^125, rounded

constexpr u128 join(std::uint64_t high, std::uint64_t low) {
  return (u128{high} << 64) | low;
}

// pi^(2k+1) / (2k+1)!, k = 0..15, magnitudes: the series alternates in sign.
inline constexpr std::array<u128, 16> kSinMagnitudes = {
    join(0x6487ED5110B4611A, 0x62633145C06E0E69), join(0xA55DE7312DF295F5, 0x5DC72F712AF24826),
    join(0x519AF19DD6AB8749, 0x1F9A112781E8C30B), join(0x132D2CCE62BD85BE, 0x65EE17F6465C1625),
    join(0x02A0F0690FDCF037, 0x20F58C8BBD5B1E95), join(0x003C60E9FBD10E3E, 0xC477901D8519AC1A),
    join(0x0003D1E869A031AC, 0x6651A0AC95C498CB), join(0x00002DF5B73E2AAE, 0x8722A341D7A5997D),
    join(0x000001AAEC32AF93, 0x35929FCAA0A1CAED), join(0x0000000C5202108F, 0xCAA382DA84980C40),
    join(0x000000004A1DC083, 0x54B3BE3624CE2664), join(0x00000000017215F8, 0x79E1AC8974CE980F),
    join(0x0000000000061671, 0x652E915CCA32232C), join(0x00000000000015E9, 0x1AAC4928DAB245F4),
    join(0x0000000000000044, 0x2D490B895B2FDD38), join(0x0000000000000000, 0xB938FC938D698855)};
// pi^(2k) / (2k)!, k = 0..15
inline constexpr std::array<u128, 16> kCosMagnitudes = {
    join(0x2000000000000000, 0x0000000000000000), join(0x9DE9E64DF22EF2D2, 0x56E26CD9808C1AC7),
    join(0x81E0F840DAD61D9A, 0x9980F007D76D129C), join(0x2ABA78FC797FF3F8, 0xA9F5B7DB2276B630),
    join(0x0787D41A246EAEBD, 0x193A16D47ED25F40), join(0x00D368F95102545D, 0x4D3DB9BB12413D1E),
    join(0x000FCE9C51BB1E61, 0x46EBD66E85287649), join(0x0000DB7127A25894, 0x796DE1E0A0C23B90),
    join(0x000009063161796B, 0xFA54B865CBDC70BD), join(0x0000004A831646BE, 0x0C51215803AFBD5F),
    join(0x00000001EF6E308D, 0x6D1C38E822218109), join(0x000000000A957209, 0x07EF1351245B7065),
    join(0x00000000003071B1, 0xE8642FFFD7592FE3), join(0x000000000000BC4E, 0xB315DAA410203AE1),
    join(0x0000000000000275, 0x570B75846C99279D), join(0x0000000000000007, 0x23B42A02B430C36A)};

// --- the stages, over the steps of A --------------------------------------------------------

// c_0 + z (c_1 + z (c_2 + ...)), each product truncated.
template <typename A, typename Coefficients, typename Z>
auto horner(const Coefficients& coefficients, int bits, Z z) {
  auto sum = A::constant(coefficients.back(), bits);
  for (auto k = coefficients.size() - 1; k-- > 0;) {
    sum = A::constant(coefficients[k], bits) + A::high_product(sum, z);
  }
  return sum;
}

// a_0 - z (a_1 - z (a_2 - ...)): every partial sum is positive, since z <= 1/16 and no
// magnitude is more than 5 times the one before it.
template <typename A, typename Magnitudes, typename Z>
auto alternating_horner(const Magnitudes& magnitudes, int bits, Z z) {
  auto sum = A::constant(magnitudes.back(), bits);
  for (auto k = magnitudes.size() - 1; k-- > 0;) {
    sum = A::constant(magnitudes[k], bits) - A::high_product(sum, z);
  }
  return sum;
}

template <typename A>
auto sin_pi_fast_stage(typename A::Argument g) {
  const auto s = horner<A>(kSinCoefficients, kFixedBits, A::template square<kWideBits>(g));
  return A::scaled_product(g, s, kFixedBits);
}

template <typename A>
auto cos_pi_fast_stage(typename A::Argument g) {
  return A::wide(horner<A>(kCosCoefficients, kFixedBits, A::template square<kWideBits>(g)),
                 kFixedBits);
}

template <typename A>
auto sin_pi_accurate_stage(typename A::Argument g) {
  const auto s =
      alternating_horner<A>(kSinMagnitudes, kAccurateBits, A::template square<2 * kWideBits>(g));
  return A::jammed_product(g, s, kAccurateBits);
}

template <typename A>
auto cos_pi_accurate_stage(typename A::Argument g) {
  return A::wide(
      alternating_horner<A>(kCosMagnitudes, kAccurateBits, A::template square<2 * kWideBits>(g)),
      kAccurateBits);
}

// --- the band and the jam --------------------------------------------------------------------

// The band around each midpoint inside which the fast stage's result does not decide: 2^-57 of
// the value, twice the fast stage's error bound of 2^-58.
inline constexpr int kFastBandBits = 57;

// Whether every value within 2^-kFastBandBits (relative) of the Wide `significand` (leading bit
// at 123 to 126) rounds to the same real: no midpoint between two neighbouring reals lies that
// close. With the significand shifted to put its leading bit at 63, its bits below the 40 kept
// must not lie within 2^(64 - kFastBandBits) of the half, 2^23 (the bits shifted out below, less
// than one unit, can only widen the band). Values near a power of two need no other test, since
// the midpoints nearest to 2^e lie 2^(e-41) below and 2^(e-40) above it.
template <typename I>
constexpr auto decided_on(typename I::U128 significand) {
  constexpr int kBelowBits = kWideBits - Real::kSignificandBits;
  constexpr std::uint64_t kBelowMask = (std::uint64_t{1} << kBelowBits) - 1;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kBelowBits - 1);
  constexpr std::uint64_t kBand = std::uint64_t{1} << (kWideBits - kFastBandBits);
  const auto high = I::high_half(significand);
  const auto shift = I::leading_zeros(high);  // 1 to 4
  const auto top = (high << shift) | (I::low_half(significand) >> (kWideBits - shift));
  // Unsigned: below the band the difference wraps around to a huge value.
  return (top & kBelowMask) - (kHalf - kBand) >= 2 * kBand;
}

// The high half of a Wide's significand, with the low half jammed into its bit 0.
template <typename I>
constexpr auto jammed_high(typename I::U128 significand) {
  return I::high_half(significand) | I::from_condition(I::low_half(significand) != 0);
}

// --- the program's steps: the integers -------------------------------------------------------

// floor(a * b / 2^128), from the four 64-bit partial products.
template <typename I>
constexpr auto multiply_high_of(typename I::U128 a, typename I::U128 b) {
  const auto low_low = I::product(I::low_half(a), I::low_half(b));
  const auto low_high = I::product(I::low_half(a), I::high_half(b));
  const auto high_low = I::product(I::high_half(a), I::low_half(b));
  const auto high_high = I::product(I::high_half(a), I::high_half(b));
  const auto middle =
      I::widen(I::high_half(low_low)) + I::low_half(low_high) + I::low_half(high_low);
  return high_high + I::high_half(low_high) + I::high_half(high_low) + I::high_half(middle);
}

constexpr u128 multiply_high(u128 a, u128 b) {
  return multiply_high_of<NativeIntegers>(a, b);
}

// g^2 as a binary fraction with 64 or 128 bits, truncated: g = mantissa 2^(exponent - 64), so
// g^2 2^64 = (mantissa^2 / 2^64) / 2^shift and g^2 2^128 = mantissa^2 / 2^shift.
template <typename I, int kBits>
constexpr auto square_of(typename I::U64 mantissa, int exponent) {
  const int shift = -2 * exponent;  // at least 2, since g <= 1/4 has exponent <= -1
  const auto square = I::product(mantissa, mantissa);
  if constexpr (kBits == kWideBits) {
    if (shift >= kWideBits) return I::template zero<kWideBits>();
    return I::high_half(square) >> shift;
  } else {
    static_assert(kBits == 2 * kWideBits);
    if (shift >= 2 * kWideBits) return I::template zero<2 * kWideBits>();
    return square >> shift;
  }
}

// floor(a * z / 2^64): C++20 defines >> of a negative value as the arithmetic shift (floor).
template <typename I>
constexpr auto signed_high_product_of(typename I::S64 a, typename I::U64 z) {
  return I::narrow_signed(I::signed_product(a, z) >> kWideBits);
}

// mantissa * s = high * 2^64 + low, truncated to high with low jammed into its bit 0.
template <typename I>
constexpr auto jammed_product_of(typename I::U64 mantissa, typename I::U128 s) {
  const auto low_product = I::product(mantissa, I::low_half(s));
  const auto high = I::product(mantissa, I::high_half(s)) + I::high_half(low_product);
  return high | I::from_condition(I::low_half(low_product) != 0);
}

struct IntegerSteps {
  using Argument = Fraction;

  template <typename Integer>
  static constexpr Integer constant(Integer c, int /*bits*/) {
    return c;
  }

  template <int kBits>
  static auto square(Fraction g) {
    return square_of<NativeIntegers, kBits>(g.mantissa, g.exponent);
  }

  static std::int64_t high_product(std::int64_t a, std::uint64_t z) {
    return signed_high_product_of<NativeIntegers>(a, z);
  }
  static u128 high_product(u128 a, u128 z) { return multiply_high(a, z); }

  // g * s = mantissa * s * 2^(exponent - 64 - bits) exactly, the product in [2^124, 2^126).
  static Wide scaled_product(Fraction g, std::int64_t s, int bits) {
    return {u128{g.mantissa} * static_cast<std::uint64_t>(s), g.exponent + 128 - kWideBits - bits};
  }

  // The value is the significand times 2^(exponent - bits).
  static Wide jammed_product(Fraction g, u128 s, int bits) {
    return {jammed_product_of<NativeIntegers>(g.mantissa, s), g.exponent + 128 - bits};
  }

  // s * 2^-bits, moved to the high half where s has 64 bits.
  static Wide wide(std::int64_t s, int bits) {
    return {u128{static_cast<std::uint64_t>(s)} << kWideBits, kWideBits - bits};
  }
  static Wide wide(u128 s, int bits) { return {s, 128 - bits}; }
};

}  // namespace kestrum::real::detail
