// MPFR as the reference of correctly rounded arithmetic for the real: operands carried over
// exactly, results rounded to 40 bits in an exponent range wide enough that MPFR itself never
// overflows or underflows, and then the real's own guards applied.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <random>

#include "real/real.h"
#include "support/mpfr_real.h"

namespace kestrum::testing {

using real::Real;

// An mpfr_t that cleans up after itself.
class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision = Real::kSignificandBits);
  explicit Mpfr(Real value, mpfr_prec_t precision = Real::kSignificandBits);
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  ~Mpfr();

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

// What the real's operation must give for an exact result that MPFR rounded to 40 bits.
struct Expected {
  bool overflow = false;  // run-time error 205
  Real value;
};

Expected expected_from(const Mpfr& rounded);

using BinaryMpfrOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using UnaryMpfrOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
Expected reference(BinaryMpfrOp op, Real a, Real b);
Expected reference(UnaryMpfrOp op, Real a);

// Random reals for sweeps. Significands mix uniform bits with long runs of ones and zeros, the
// patterns behind carries, ties and cancellation.
class RealSampler {
 public:
  explicit RealSampler(std::uint64_t seed) : engine_(seed) {}
  Real any(int min_exponent = Real::kMinExponent, int max_exponent = Real::kMaxExponent);
  Real positive(int min_exponent = Real::kMinExponent, int max_exponent = Real::kMaxExponent);
  std::uint64_t significand();
  int exponent(int min_exponent, int max_exponent);
  bool coin();
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace kestrum::testing
