// The square root of a double as the hardware gives it, correctly rounded to 53 bits as IEEE 754
// requires of every implementation: the SSE2 instruction where the target has it, the standard
// library's elsewhere (on WebAssembly that is the f64.sqrt instruction). The two agree bit for
// bit, which the tests check where both exist.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrum::real::detail {

/// The portable path. The argument is never negative, so the library's error handling for
/// negative arguments is never reached.
inline double portable_sqrt(double x) {
  return std::sqrt(x);
}

#if defined(__SSE2__)
inline constexpr bool kHasSse2 = true;
/// The instruction itself, without the library's test for negative arguments.
inline double sse2_sqrt(double x) {
  return _mm_cvtsd_f64(_mm_sqrt_pd(_mm_set_sd(x)));
}
inline double hardware_sqrt(double x) {
  return sse2_sqrt(x);
}
#else
inline constexpr bool kHasSse2 = false;
inline double hardware_sqrt(double x) {
  return portable_sqrt(x);
}
#endif

}  // namespace kestrum::real::detail
