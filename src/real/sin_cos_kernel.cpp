// Kernels of the sine and cosine on a quarter of a half-turn.
//
// Domain: 0 <= g <= 1/4, so that pi g <= pi/4. Method: with z = g^2 (as a 64-bit binary
// fraction, z <= 1/16), sin(pi g) = g * S(z) and cos(pi g) = C(z), where S and C are the Taylor
// polynomials of degree 9 in z, evaluated by Horner's rule in signed fixed point with 60
// fraction bits. Error bound: the first omitted terms are below 2^-70; each of the nine Horner
// steps truncates by at most 2^-60, and z by at most 2^-64, so S is within 2^-58 of sin(pi g)/g
// (S >= 2.8) and C within 2^-58 of cos(pi g) (C >= 0.7): relative error below 2^-58 before the
// one rounding to 40 bits. Because g is carried as mantissa and exponent, the sine keeps that
// relative error for arbitrarily small g. C(0) is exactly 1.
#include "sin_cos_kernel.h"

#include <array>
#include <cstdint>

#include "round_pack.h"

namespace kestrum::real::detail {

namespace {

constexpr int kFixedBits = 60;  // the coefficients are value * 2^60, rounded
constexpr int kProductDrop = 62;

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

// Rounding here never reaches the overflow guard: every result lies within [-1, 1].
constexpr Where kNoCaller{};

}  // namespace

Real sin_pi_kernel(bool negative, Fraction g) {
  if (g.mantissa == 0) return Real{};
  const auto s = static_cast<std::uint64_t>(horner(kSinCoefficients, square_fraction(g)));
  // g * S = product * 2^(exponent - 64 - 60), with the product in [2^124, 2^126): its bits from
  // 62 up, with the rest jammed, are the wide significand of that value.
  const u128 product = u128{g.mantissa} * s;
  const std::uint64_t wide =
      static_cast<std::uint64_t>(product >> kProductDrop) |
      static_cast<std::uint64_t>((product & ((u128{1} << kProductDrop) - 1)) != 0);
  return normalize_round_pack(negative, g.exponent + kProductDrop - kFixedBits, wide, kNoCaller);
}

Real cos_pi_kernel(bool negative, Fraction g) {
  const auto c = static_cast<std::uint64_t>(horner(kCosCoefficients, square_fraction(g)));
  // c * 2^-60 = c * 2^(4 - 64)
  return normalize_round_pack(negative, kWideBits - kFixedBits, c, kNoCaller);
}

}  // namespace kestrum::real::detail
