/*
 * Computes expected results with MPFR and generates the random operands for the sweeps. An
 * operation's operands are loaded exactly, the result is rounded once to 40 bits, and only then is
 * the real's narrower exponent range applied. The sampler builds normalised significands, with
 * patterns that plain uniform bits would rarely give.
 */
#include "mpfr_reference.h"

namespace kestrum::testing {

namespace {

void widen_exponent_range() {
  // The initialiser of a local static runs once, so the first Mpfr constructed widens the range
  // before any value is computed.
  static const bool done = [] {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    return true;
  }();
  (void)done;
}

}  // namespace

Mpfr::Mpfr(mpfr_prec_t precision) {
  widen_exponent_range();
  mpfr_init2(value_, precision);
  // mpfr_init2 leaves a NaN, so a new object is set to positive zero.
  mpfr_set_zero(value_, 1);
}

Mpfr::Mpfr(Real value, mpfr_prec_t precision) : Mpfr(precision) {
  // Exact: 40 bits fit every precision used here.
  real_to_mpfr(value, value_);
}

Mpfr::~Mpfr() {
  mpfr_clear(value_);
}

Expected expected_from(const Mpfr& rounded) {
  if (mpfr_zero_p(rounded.get())) return {};
  const mpfr_exp_t exponent = mpfr_get_exp(rounded.get());  // 2^(e-1) <= |x| < 2^e, as ours
  // The range is judged after rounding, so a product just under 2^127 that rounds up to it has
  // exponent 128 and overflows. Below the minimum the result is a plain zero, not an error.
  if (exponent > Real::kMaxExponent) return {true, Real{}};
  if (exponent < Real::kMinExponent) return {};
  return {false, real_from_mpfr(rounded.get())};
}

Expected reference(BinaryMpfrOp op, Real a, Real b) {
  const Mpfr ma(a);
  const Mpfr mb(b);
  Mpfr result;
  op(result.get(), ma.get(), mb.get(), MPFR_RNDN);
  return expected_from(result);
}

Expected reference(UnaryMpfrOp op, Real a) {
  const Mpfr ma(a);
  Mpfr result;
  op(result.get(), ma.get(), MPFR_RNDN);
  return expected_from(result);
}

Real RealSampler::any(int min_exponent, int max_exponent) {
  const bool negative = coin();
  return Real::from_parts(negative, exponent(min_exponent, max_exponent), significand());
}

Real RealSampler::positive(int min_exponent, int max_exponent) {
  return Real::from_parts(false, exponent(min_exponent, max_exponent), significand());
}

std::uint64_t RealSampler::significand() {
  const std::uint64_t bits = engine_() & Real::kSignificandMax;
  switch (engine_() % 4) {
    case 0: {  // a run of ones or zeros below a random point
      const auto width = static_cast<int>(engine_() % Real::kSignificandBits);
      // Width 3 gives the mask 0b111, and width 0 gives no run. The random lowest bit added below
      // can leave a lone one under a run of zeros.
      const std::uint64_t run = (std::uint64_t{1} << width) - 1;
      return Real::kHiddenBit | (coin() ? (bits | run) : (bits & ~run)) | (engine_() & 1);
    }
    case 1: {  // few bits set: exact products and quotients, ties
      const auto width = static_cast<int>(engine_() % Real::kSignificandBits);
      // Clears the low `width` bits; at width 39 just the top bit remains, which makes a power of
      // two.
      return Real::kHiddenBit | (bits & ~((std::uint64_t{1} << width) - 1));
    }
    default:
      return Real::kHiddenBit | bits;
  }
}

int RealSampler::exponent(int min_exponent, int max_exponent) {
  std::uniform_int_distribution<int> pick(min_exponent, max_exponent);
  return pick(engine_);
}

bool RealSampler::coin() {
  return (engine_() & 1) != 0;
}

}  // namespace kestrum::testing
