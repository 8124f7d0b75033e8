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
//
// What is proved, what is exhaustive, what is tested (`make prove-sin-cos`, tools/sin_cos_proof):
// - proved with Gappa from this code itself: bounds.cpp runs the stages of sin_cos_stages.h with
//   a tracing arithmetic that writes the script of the very steps taken, and checks with MPFR
//   that every coefficient is the nearest and the approximation errors. Proved: relative errors
//   below 2^-59.36 (cosine) and 2^-61.13 (sine) for the fast stage, 2^-123.74 and 2^-124.46
//   (the jammed product included) for the accurate one; every value fits its integer type; the
//   results have their leading bit where decided() and the rounding expect it;
// - proved with Z3 for every input (integer_proofs.cpp, on the same templates): both high
//   products, the squares, the jammed product, decided() (a value it passes lies more than
//   2^-57 of itself from every midpoint, and 2^-57 exceeds the fast bound of 2^-58 relative to
//   the exact value; it refuses exactly its band, no wider), the jam and the rounding of a Wide
//   to the nearest real, ties to even;
// - exhaustive: search.cpp bounds, for every argument g the reduction can hand the kernels, the
//   exact result's distance from the nearest midpoint: none lies within 2^-83 of a unit, what
//   the accurate stage's 2^-123 amounts to, so it decides every one;
// - tested: the stages against MPFR (tests/real/sin_cos_kernel_test.cpp), every case near a
//   midpoint against MPFR and the kernels (check_table.cpp), there and on pseudo-random g with
//   both signs (the signs handed to round_wide and the sine's exact 0 are tested, not proved),
//   and the mutants of mutants.txt against the proof (`make prove-sin-cos-mutants`).
// Taken at the language's word: the single C++ operations the proofs leave as they are (the
// 64 by 64 bit products, which Z3 leaves uninterpreted, and the exact products of the fast
// stage's results). The exponents of the Wides that the stages form, and IntegerSteps' one-line
// bodies that call the proved templates, are checked by the tests and the table, not proved.
#include "sin_cos_kernel.h"

#include <cstdint>

#include "round_pack.h"
#include "sin_cos_stages.h"

namespace kestrum::real::detail {

namespace {

// --- rounding -------------------------------------------------------------------------------

bool decided(Wide value) {
  return decided_on<NativeIntegers>(value.significand);
}

// Rounding here never reaches the overflow guard: every result lies within [-1, 1].
constexpr Where kNoCaller{};

// The high half, with the low half jammed into its bit 0.
Real round_wide(bool negative, Wide value) {
  return normalize_round_pack(negative, value.exponent,
                              jammed_high<NativeIntegers>(value.significand), kNoCaller);
}

}  // namespace

Wide sin_pi_fast(Fraction g) {
  return sin_pi_fast_stage<IntegerSteps>(g);
}

Wide cos_pi_fast(Fraction g) {
  return cos_pi_fast_stage<IntegerSteps>(g);
}

[[gnu::cold, gnu::noinline]] Wide sin_pi_accurate(Fraction g) {
  return sin_pi_accurate_stage<IntegerSteps>(g);
}

[[gnu::cold, gnu::noinline]] Wide cos_pi_accurate(Fraction g) {
  return cos_pi_accurate_stage<IntegerSteps>(g);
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
