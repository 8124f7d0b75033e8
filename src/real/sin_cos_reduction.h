// The reduction of sine and cosine to the kernels, as templates over the integer vocabulary I
// (integers.h): the program runs them on its integers, and the proof tool
// (tools/sin_cos_proof/integer_proofs.cpp) runs the same code on Z3 bit vectors, for every
// exponent of t and every significand, against the exact t = n + f.
#pragma once

#include <cstdint>

#include "real/real.h"
#include "sin_cos_kernel.h"

namespace kestrum::real::detail {

template <typename I>
using FractionOf = BasicFraction<typename I::U64, typename I::Int>;

inline constexpr std::uint64_t kHalfFraction = std::uint64_t{1} << (kWideBits - 1);  // 1/2
inline constexpr int kFractionShift = kWideBits - Real::kSignificandBits;

// t = n + f with n the nearest integer (halves taken upward) and f = sign * |f|.
template <typename I>
struct HalfTurnsOf {
  typename I::Condition odd;
  typename I::Condition fraction_negative;
  FractionOf<I> fraction;  // |f|
};

// fixed * 2^-64 as a Fraction. The shift of a zero stays within the width; its exponent is 0.
template <typename I>
constexpr FractionOf<I> fraction_of(typename I::U64 fixed) {
  return I::choose(
      fixed == 0,
      [] {
        return FractionOf<I>{I::template zero<kWideBits>(), I::int_zero()};
      },
      [&] {
        const auto shift = I::leading_zeros(fixed);  // 64 for 0, which the mask keeps in range
        return FractionOf<I>{fixed << (shift & (kWideBits - 1)), -shift};
      });
}

// For t = significand * 2^(exponent - 40) > 0.
template <typename I>
constexpr HalfTurnsOf<I> reduce_of(int exponent, typename I::U64 significand) {
  using Condition = typename I::Condition;
  const FractionOf<I> none{I::template zero<kWideBits>(), I::int_zero()};
  if (exponent > Real::kSignificandBits) return {Condition{false}, Condition{false}, none};
  if (exponent == Real::kSignificandBits) {  // an integer
    return {(significand & 1) != 0, Condition{false}, none};
  }
  if (exponent < 0) {  // t < 1/2
    return {Condition{false},
            Condition{false},
            {significand << kFractionShift, I::int_constant(exponent)}};
  }
  // t = significand * 2^-fraction_bits, 1 to 40 fraction bits.
  const int fraction_bits = Real::kSignificandBits - exponent;
  const auto whole = significand >> fraction_bits;
  const auto fraction = significand & ((std::uint64_t{1} << fraction_bits) - 1);
  const auto up = fraction >= (std::uint64_t{1} << (fraction_bits - 1));
  const auto fixed = fraction << (kWideBits - fraction_bits);  // exact
  // Rounding up leaves f = fraction - 1 < 0, of magnitude 2^64 - fixed in the same units.
  return {((whole + I::from_condition(up)) & 1) != 0, up,
          fraction_of<I>(I::select(up, 0 - fixed, fixed))};
}

// Whether 1/4 < f <= 1/2. The fraction 0, whose exponent is 0, is not: the cosine of a whole
// number of half-turns runs the cosine kernel on 0, not the sine kernel on 1/2, outside its
// domain.
template <typename I>
constexpr auto beyond_quarter(const FractionOf<I>& f) {
  return f.mantissa != 0 && (f.exponent > -1 || (f.exponent == -1 && f.mantissa > kHalfFraction));
}

// 1/2 - f for 1/4 < f <= 1/2 (exponent -1 or 0), exact: f's mantissa has no bit below its unit.
template <typename I>
constexpr FractionOf<I> complement(const FractionOf<I>& f) {
  return fraction_of<I>(kHalfFraction - (f.mantissa >> -f.exponent));
}

// Which kernel, on which argument and with which sign: sin(pi t) = (-1)^n sin(pi f), with
// sin(pi f) = sign(f) cos(pi (1/2 - |f|)) for |f| > 1/4; cos(pi t) = (-1)^n cos(pi f), with
// cos(pi f) = sin(pi (1/2 - |f|)) for |f| > 1/4. `zero`: the result is exactly 0.
template <typename I>
struct KernelCall {
  typename I::Condition zero;
  typename I::Condition cosine;  // the cosine kernel, else the sine's
  typename I::Condition negative;
  typename I::Condition complemented;  // the kernel's argument is 1/2 - |f|, else |f|
  FractionOf<I> f;                     // |f|
};

// The kernel's argument, formed only once the kernel is chosen.
template <typename I>
constexpr FractionOf<I> kernel_argument(const KernelCall<I>& call) {
  return I::choose(
      call.complemented, [&] { return complement<I>(call.f); }, [&] { return call.f; });
}

// For the sine of x, of sign x_negative, with t = x / kPi reduced to h.
template <typename I>
constexpr KernelCall<I> sine_call(typename I::Condition x_negative, const HalfTurnsOf<I>& h) {
  const auto beyond = beyond_quarter<I>(h.fraction);
  return {h.fraction.mantissa == 0, beyond, x_negative != (h.odd != h.fraction_negative), beyond,
          h.fraction};
}

template <typename I>
constexpr KernelCall<I> cosine_call(const HalfTurnsOf<I>& h) {
  const auto beyond = beyond_quarter<I>(h.fraction);
  return {typename I::Condition{false}, !beyond, h.odd, beyond, h.fraction};
}

}  // namespace kestrum::real::detail
