// The tracing arithmetic of the kernels' stages (src/real/sin_cos_stages.h): instantiated with
// GappaSteps, a stage runs its own code once and writes, step by step, the Gappa definitions of
// what it computes. Every value carries
// - the name of its Gappa variable, defined with the roundings the integers perform;
// - its exact mirror, the same expression without the roundings, kept as a polynomial in z = g^2
//   with exact coefficients (it is the polynomial the stage evaluates, whatever it is);
// - its fraction bits and its integer type, whose range Gappa must prove the value to fit.
// Any mismatch of fraction bits between the operands of a step ends the trace with a failure.
#pragma once

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "real/wide.h"

namespace sin_cos_proof {

using kestrum::real::i128;
using kestrum::real::u128;

// An exact dyadic number (2048 bits hold every value the trace forms), copyable.
class Exact {
 public:
  Exact() { mpfr_init2(v_, 2048), mpfr_set_ui(v_, 0, MPFR_RNDN); }
  Exact(const Exact& o) { mpfr_init2(v_, 2048), mpfr_set(v_, o.v_, MPFR_RNDN); }
  Exact& operator=(const Exact& o) {
    mpfr_set(v_, o.v_, MPFR_RNDN);
    return *this;
  }
  ~Exact() { mpfr_clear(v_); }
  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

// An exact integer of up to 128 bits times 2^-bits.
Exact dyadic(i128 value, int bits);
Exact dyadic(u128 value, int bits);
// x as a Gappa number: integer "b" exponent, exact.
std::string gappa_number(const Exact& x);

// Coefficient k times z^k.
using Polynomial = std::vector<Exact>;

struct Traced {
  std::string name;    // Gappa variable, or a number for a constant
  std::string mirror;  // the Gappa variable of the exact mirror, or the same number
  Polynomial exact;
  int bits = 0;    // fraction bits
  int width = 64;  // of the integer type
  bool is_signed = false;
};

struct TracedArgument {};  // g, in (0, 1/4]
struct TracedWide {};      // a stage's result, described by the trace

// What a stage's trace leaves: the Gappa definitions, the range goals, and its result.
struct Trace {
  std::ostringstream definitions;
  std::vector<std::string> goals;  // what Gappa must prove beside the error bound
  std::string result;              // the polynomial's value s, before any final product
  std::string result_mirror;       // its exact mirror, the polynomial P(g^2)
  Polynomial polynomial;           // its exact mirror
  int bits = 0;
  bool jammed_product = false;  // the result is g s truncated and jammed
  std::string product;          // then its Gappa name, and that of g's mantissa
  int next = 0;
  bool failed = false;
  std::string failure;
};

// The trace being written; one at a time.
Trace& current_trace();
void begin_trace(Trace& t);
void end_trace();

struct GappaSteps {
  using Argument = TracedArgument;

  template <typename Integer>
  static Traced constant(Integer c, int bits) {
    Traced t;
    if constexpr (std::is_same_v<Integer, u128>) {
      t.exact = {dyadic(c, bits)};
    } else {
      t.exact = {dyadic(static_cast<i128>(c), bits)};
    }
    t.name = gappa_number(t.exact[0]);
    t.mirror = t.name;
    t.bits = bits;
    t.width = sizeof(Integer) * 8;
    t.is_signed = std::is_signed_v<Integer> || std::is_same_v<Integer, i128>;
    return t;
  }

  template <int kBits>
  static Traced square(Argument) {
    return square_to(kBits);
  }

  static Traced high_product(const Traced& a, const Traced& z);
  static TracedWide scaled_product(Argument g, const Traced& s, int bits);
  static TracedWide jammed_product(Argument g, const Traced& s, int bits);
  static TracedWide wide(const Traced& s, int bits);

  static Traced square_to(int bits);
};

Traced operator+(const Traced& a, const Traced& b);
Traced operator-(const Traced& a, const Traced& b);
// An integer beside a value stands for that many units of its last fraction bit.
Traced operator+(const Traced& a, long long b);
Traced operator-(const Traced& a, long long b);

}  // namespace sin_cos_proof
