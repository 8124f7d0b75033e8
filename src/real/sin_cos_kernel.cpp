// Kernels of the sine and cosine on a quarter of a half-turn, correctly rounded.
//
// Domain: 0 <= g <= 1/4, so that pi g <= pi/4. Method: with z = g^2 (a binary fraction,
// z <= 1/16), sin(pi g) = g * S(z) and cos(pi g) = C(z), where S and C are Taylor polynomials
// in z evaluated by Horner's rule, in two stages. The fast stage has degree 9, in signed fixed
// point with 60 fraction bits. Its result is rounded unless it lies within 2^-57 (relative) of
// a midpoint between two neighbouring reals, one argument in 65,000 to 90,000; there the accurate
// stage takes over, with degree 15 in unsigned fixed point with 125 fraction bits (the terms
// alternate in sign and every partial sum is positive). Either ends in the one rounding to 40
// bits. Because g is carried as mantissa and exponent, the sine keeps its relative error for
// arbitrarily small g. C(0) is exactly 1.
//
// Error bounds before the rounding, in units u = 2^-60 and w = 2^-125 of the last fraction bit.
// Fast stage: the first omitted terms are below 2^-68 (C) and 2^-70 (S); the rounded
// coefficients add at most u/2 * 16/15, the truncating Horner steps less than u * 16/15, and z,
// truncated by less than 1.25 * 2^-64, less than 0.5u through |C'|, |S'| < 5.5. So C is within
// 2.1u of cos(pi g) >= 0.7 and S within 2.1u of sin(pi g) / g >= 2.8: relative error below
// 2^-58, which the band of 2^-57 covers twice over. Accurate stage: the omitted terms are below
// 2^-128, the coefficients add at most w/2 * 16/15, the steps less than w * 16/15, z (truncated
// by less than w/8) less than 0.7w, and the sine's product, cut to 128 bits, less than 2^-125
// relative: relative error below 2^-123.
// Proved by tools/sin_cos_proof/bounds.cpp (`make prove-sin-cos`): it checks that every
// coefficient is the nearest and bounds the approximation errors with MPFR, and Gappa proves the
// fixed-point steps: relative errors below 2^-59.3 (cosine) and 2^-61.1 (sine) for the fast
// stage, 2^-123.7 and 2^-124 for the accurate one.
#include "sin_cos_kernel.h"

#include <array>
#include <bit>
#include <cstdint>

#include "round_pack.h"

namespace kestrum::real::detail {

namespace {

// --- fast stage: 64-bit signed fixed point --------------------------------------------------

constexpr int kFixedBits = 60;  // the coefficients are value * 2^60, rounded

// (-1)^k pi^(2k+1) / (2k+1)!, k = 0..9
constexpr std::array<std::int64_t, 10> kSinCoefficients = {
    3622009729038561421, -5957967193751243515, 2940138961849664421, -690904962802041567,
    94707759188965404,   -8497528335533855,    537610532427990,     -25266682271063,
    916809406410,        -26457737288};
// (-1)^k pi^(2k) / (2k)!, k = 0..9
constexpr std::array<std::int64_t, 10> kCosCoefficients = {
    1152921504606846976, -5689439577989151081, 4679376491554475725, -1539453160513337852,
    271317744433452895,  -29753320050600495,   2224647716048689,    -120639521369162,
    4961101462710,       -160013427551};

// g^2 as a binary fraction with 64 bits, truncated.
std::uint64_t square_fraction(Fraction g) {
  const int shift = -2 * g.exponent;  // at least 2, since g <= 1/4 has exponent <= -1
  if (g.mantissa == 0 || shift >= kWideBits) return 0;
  const auto square = static_cast<std::uint64_t>((u128{g.mantissa} * g.mantissa) >> kWideBits);
  return square >> shift;
}

std::int64_t horner(const std::array<std::int64_t, 10>& coefficients, std::uint64_t z) {
  std::int64_t sum = coefficients.back();
  for (auto k = coefficients.size() - 1; k-- > 0;) {
    // C++20 defines >> of a negative value as the arithmetic shift (floor).
    sum = coefficients[k] + static_cast<std::int64_t>((i128{sum} * i128{z}) >> kWideBits);
  }
  return sum;
}

// --- accurate stage: 128-bit unsigned fixed point -------------------------------------------

constexpr int kAccurateBits = 125;  // the coefficients are value * 2^125, rounded

constexpr u128 join(std::uint64_t high, std::uint64_t low) {
  return (u128{high} << 64) | low;
}

constexpr std::uint64_t high_half(u128 value) {
  return static_cast<std::uint64_t>(value >> 64);
}

constexpr std::uint64_t low_half(u128 value) {
  return static_cast<std::uint64_t>(value);
}

// floor(a * b / 2^128), from the four 64-bit partial products.
u128 multiply_high(u128 a, u128 b) {
  const u128 low_low = u128{low_half(a)} * low_half(b);
  const u128 low_high = u128{low_half(a)} * high_half(b);
  const u128 high_low = u128{high_half(a)} * low_half(b);
  const u128 high_high = u128{high_half(a)} * high_half(b);
  const u128 middle = u128{high_half(low_low)} + low_half(low_high) + low_half(high_low);
  return high_high + high_half(low_high) + high_half(high_low) + high_half(middle);
}

// pi^(2k+1) / (2k+1)!, k = 0..15, magnitudes: the series alternates in sign.
constexpr std::array<u128, 16> kSinMagnitudes = {
    join(0x6487ED5110B4611A, 0x62633145C06E0E69), join(0xA55DE7312DF295F5, 0x5DC72F712AF24826),
    join(0x519AF19DD6AB8749, 0x1F9A112781E8C30B), join(0x132D2CCE62BD85BE, 0x65EE17F6465C1625),
    join(0x02A0F0690FDCF037, 0x20F58C8BBD5B1E95), join(0x003C60E9FBD10E3E, 0xC477901D8519AC1A),
    join(0x0003D1E869A031AC, 0x6651A0AC95C498CB), join(0x00002DF5B73E2AAE, 0x8722A341D7A5997D),
    join(0x000001AAEC32AF93, 0x35929FCAA0A1CAED), join(0x0000000C5202108F, 0xCAA382DA84980C40),
    join(0x000000004A1DC083, 0x54B3BE3624CE2664), join(0x00000000017215F8, 0x79E1AC8974CE980F),
    join(0x0000000000061671, 0x652E915CCA32232C), join(0x00000000000015E9, 0x1AAC4928DAB245F4),
    join(0x0000000000000044, 0x2D490B895B2FDD38), join(0x0000000000000000, 0xB938FC938D698855)};
// pi^(2k) / (2k)!, k = 0..15
constexpr std::array<u128, 16> kCosMagnitudes = {
    join(0x2000000000000000, 0x0000000000000000), join(0x9DE9E64DF22EF2D2, 0x56E26CD9808C1AC7),
    join(0x81E0F840DAD61D9A, 0x9980F007D76D129C), join(0x2ABA78FC797FF3F8, 0xA9F5B7DB2276B630),
    join(0x0787D41A246EAEBD, 0x193A16D47ED25F40), join(0x00D368F95102545D, 0x4D3DB9BB12413D1E),
    join(0x000FCE9C51BB1E61, 0x46EBD66E85287649), join(0x0000DB7127A25894, 0x796DE1E0A0C23B90),
    join(0x000009063161796B, 0xFA54B865CBDC70BD), join(0x0000004A831646BE, 0x0C51215803AFBD5F),
    join(0x00000001EF6E308D, 0x6D1C38E822218109), join(0x000000000A957209, 0x07EF1351245B7065),
    join(0x00000000003071B1, 0xE8642FFFD7592FE3), join(0x000000000000BC4E, 0xB315DAA410203AE1),
    join(0x0000000000000275, 0x570B75846C99279D), join(0x0000000000000007, 0x23B42A02B430C36A)};

// g^2 as a binary fraction with 128 bits, truncated.
u128 wide_square_fraction(Fraction g) {
  const int shift = -2 * g.exponent;  // at least 2
  if (shift >= 128) return 0;
  return (u128{g.mantissa} * g.mantissa) >> shift;
}

// a_0 - z (a_1 - z (a_2 - ...)): every partial sum is positive, since z <= 1/16 and no
// magnitude is more than 5 times the one before it.
u128 alternating_horner(const std::array<u128, 16>& magnitudes, u128 z) {
  u128 sum = magnitudes.back();
  for (auto k = magnitudes.size() - 1; k-- > 0;) {
    sum = magnitudes[k] - multiply_high(sum, z);
  }
  return sum;
}

// --- rounding -------------------------------------------------------------------------------

// Whether every value within 2^-57 (relative) of `value` rounds to the same real: no midpoint
// between two neighbouring reals lies that close. With the significand shifted to put its
// leading bit at 63, its bits below the 40 kept must not lie within 2^7 of the half, 2^23 (the
// bits shifted out below, less than one unit, can only widen the band). Values near a power of
// two need no other test, since the midpoints nearest to 2^e lie 2^(e-41) below and 2^(e-40)
// above it.
bool decided(Wide value) {
  constexpr int kBelowBits = kWideBits - Real::kSignificandBits;
  constexpr std::uint64_t kBelowMask = (std::uint64_t{1} << kBelowBits) - 1;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kBelowBits - 1);
  constexpr std::uint64_t kBand = std::uint64_t{1} << (kWideBits - 57);
  const std::uint64_t high = high_half(value.significand);
  const int shift = std::countl_zero(high);  // 1 to 4
  const std::uint64_t top = (high << shift) | (low_half(value.significand) >> (kWideBits - shift));
  // Unsigned: below the band the difference wraps around to a huge value.
  return (top & kBelowMask) - (kHalf - kBand) >= 2 * kBand;
}

// Rounding here never reaches the overflow guard: every result lies within [-1, 1].
constexpr Where kNoCaller{};

// The high half, with the low half jammed into its bit 0.
Real round_wide(bool negative, Wide value) {
  const std::uint64_t wide =
      high_half(value.significand) | static_cast<std::uint64_t>(low_half(value.significand) != 0);
  return normalize_round_pack(negative, value.exponent, wide, kNoCaller);
}

}  // namespace

Wide sin_pi_fast(Fraction g) {
  const auto s = static_cast<std::uint64_t>(horner(kSinCoefficients, square_fraction(g)));
  // g * S = mantissa * s * 2^(exponent - 64 - 60) exactly, the product in [2^124, 2^126).
  return {u128{g.mantissa} * s, g.exponent + 128 - kWideBits - kFixedBits};
}

Wide cos_pi_fast(Fraction g) {
  const auto c = static_cast<std::uint64_t>(horner(kCosCoefficients, square_fraction(g)));
  // c * 2^-60 with c in [2^59, 2^60], moved to the high half.
  return {u128{c} << kWideBits, kWideBits - kFixedBits};
}

[[gnu::cold, gnu::noinline]] Wide sin_pi_accurate(Fraction g) {
  const u128 s = alternating_horner(kSinMagnitudes, wide_square_fraction(g));
  // mantissa * s = high * 2^64 + low: the value is high * 2^(exponent - 125), with high in
  // [2^125, 2^127) and low jammed.
  const u128 low_product = u128{g.mantissa} * low_half(s);
  const u128 high = u128{g.mantissa} * high_half(s) + high_half(low_product);
  return {high | static_cast<u128>(low_half(low_product) != 0), g.exponent + 128 - kAccurateBits};
}

[[gnu::cold, gnu::noinline]] Wide cos_pi_accurate(Fraction g) {
  // c * 2^-125 with c in [2^124, 2^125].
  return {alternating_horner(kCosMagnitudes, wide_square_fraction(g)), 128 - kAccurateBits};
}

namespace {

// The accurate stages, rounded: called last, so that the fast path needs no frame of its own.
[[gnu::cold, gnu::noinline]] Real sin_pi_rounded_accurately(bool negative, Fraction g) {
  return round_wide(negative, sin_pi_accurate(g));
}

[[gnu::cold, gnu::noinline]] Real cos_pi_rounded_accurately(bool negative, Fraction g) {
  return round_wide(negative, cos_pi_accurate(g));
}

}  // namespace

Real sin_pi_kernel(bool negative, Fraction g) {
  if (g.mantissa == 0) return Real{};
  const Wide value = sin_pi_fast(g);
  if (!decided(value)) [[unlikely]] {
    return sin_pi_rounded_accurately(negative, g);
  }
  return round_wide(negative, value);
}

Real cos_pi_kernel(bool negative, Fraction g) {
  const Wide value = cos_pi_fast(g);
  if (!decided(value)) [[unlikely]] {
    return cos_pi_rounded_accurately(negative, g);
  }
  return round_wide(negative, value);
}

}  // namespace kestrum::real::detail
