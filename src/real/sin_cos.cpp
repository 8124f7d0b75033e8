// Sine and cosine of an argument in radians.
//
// Domain: every real. Method: reduction against the real's own pi: t = x / kPi, rounded to 40
// bits; n, the nearest integer to t, counts half-turns, and the remainder f = t - n, exact,
// lies in [-1/2, 1/2]. Then sin x = (-1)^n sin(pi f) and cos x = (-1)^n cos(pi f), where for
// |f| > 1/4 the kernels run on the complement g = 1/2 - |f| (exact as well): sin(pi f) =
// sign(f) cos(pi g), cos(pi f) = sin(pi g). Where |t| is 2^39 or more it is an integer and
// f = 0; where x / kPi underflows to zero, sin x is x and cos x is 1 to 40 bits.
// Error bound: correctly rounded from t: the result is the real nearest to sin(pi t) or
// cos(pi t), wherever t does not underflow. The kernels (sin_cos_kernel.cpp) round a fast result,
// within 2^-58 (relative) of the exact value, unless it lies within 2^-57 of a midpoint between
// two reals; then they round a second one, within 2^-123, which rounds as the exact value does
// unless that lies within 2^-83 of a unit of a midpoint. None does, and both bounds hold, as
// `make prove-sin-cos` (tools/sin_cos_proof) shows:
// - an exhaustive search of every argument the reduction can hand the kernels, every 40-bit g in
//   (0, 1/4] for both functions, bounds each result's distance from the nearest midpoint: none
//   lies nearer than 2^-49.38 of a unit (sin(pi g) for g = 0x8b26f118a2 2^-71), and every one
//   nearer than 2^-36 is listed in tools/sin_cos_proof/near_midpoints.txt and checked against
//   MPFR and the kernels;
// - Gappa proves both stages' bounds from the kernel's own code, and Z3 its integer steps
//   (sin_cos_kernel.cpp says which);
// - Z3 proves the reduction from t to the kernel (sin_cos_reduction.h, run on bit vectors by
//   tools/sin_cos_proof/integer_proofs.cpp), for every exponent of t and every significand:
//   n's parity, f = t - n exactly with its sign, the complement 1/2 - |f| for |f| > 1/4, the
//   kernel chosen, its argument in [0, 1/4] and the result's sign; the sine is exactly 0 where
//   f = 0, and where the cosine kernel gets g = 0 its result is exactly 1 (checked there).
// Not proved here: the division that forms t, correctly rounded and tested with div; and this
// file's own cases (x = 0, t underflowing, the sine's exact 0, the kernel's call), which the
// proof's check_table.cpp tests: sin and cos against MPFR from t = x / kPi on the table's
// arguments, multiples of a half-turn and pseudo-random reals of every exponent, both signs.
// The tests compare both functions with MPFR on a million random arguments, on arguments whose
// results lie near a midpoint, and on the hardest cases found.
// Using kPi in the reduction makes t an exact integer, and so the sine exactly zero, wherever x
// is a real multiple of kPi that the division reproduces: for x = (d * kPi) / 180 that holds
// for every multiple d of 180 from -9360 to 9360. For such x of whole degrees d the results are
// within 2E-11 of the true sine and cosine of d degrees for |d| <= 720 and within 1.2E-9 for
// every 16-bit d: the error is that of the three roundings that form t. The sine is exactly odd,
// exactly 1 or -1 where t is a half-integer, and both results lie within [-1, 1].
#include <cstdint>

#include "error_locations.h"
#include "integers.h"
#include "real/real.h"
#include "sin_cos_kernel.h"
#include "sin_cos_reduction.h"

namespace kestrum::real {

namespace {

using detail::KernelCall;
using detail::NativeIntegers;

constexpr Real kOne = Real::from_parts(false, 1, Real::kHiddenBit);

// For t > 0. Inline, so that its parts stay in registers on their way to the kernels.
[[gnu::always_inline]] inline detail::HalfTurnsOf<NativeIntegers> reduce(Real t) {
  return detail::reduce_of<NativeIntegers>(t.exponent(), t.significand());
}

Real run(const KernelCall<NativeIntegers>& call) {
  return call.cosine ? detail::cos_pi_kernel(call.negative, detail::kernel_argument(call))
                     : detail::sin_pi_kernel(call.negative, detail::kernel_argument(call));
}

}  // namespace

Real sin(Real x) {
  if (x.is_zero()) return Real{};
  const Real t = div(x, kPi, error_locations::kSineReduction);
  if (t.is_zero()) return x;
  const KernelCall<NativeIntegers> call =
      detail::sine_call<NativeIntegers>(x.negative(), reduce(t.abs()));
  if (call.zero) return Real{};
  return run(call);
}

Real cos(Real x) {
  if (x.is_zero()) return kOne;
  const Real t = div(x, kPi, error_locations::kCosineReduction);
  if (t.is_zero()) return kOne;
  return run(detail::cosine_call<NativeIntegers>(reduce(t.abs())));
}

}  // namespace kestrum::real
