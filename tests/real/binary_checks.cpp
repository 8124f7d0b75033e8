/*
 * Runs an operation of the real and its MPFR counterpart on the same operands and reports where
 * they differ. Fixed tables are checked in full, while the two seeded sweeps stop at their first
 * mismatch. The midpoint sweep first filters pairs by their hardware double result, then
 * recomputes the kept ones at high precision to see on which side of that double the exact result
 * lies.
 */
#include "binary_checks.h"

#include <cmath>

namespace kestrum::testing {

void check_cases(RealBinaryOp ours, BinaryMpfrOp theirs, std::span<const BinaryCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(ours(c.a, c.b, runtime::kNoLocation)), describe(c.expected));
    // Checks the hand-worked expectation itself. Only the value is compared, not the overflow
    // flag, so a row needs a result within range.
    EXPECT_EQ(describe(reference(theirs, c.a, c.b).value), describe(c.expected));
  }
}

int sweep_against_reference(const char* name, RealBinaryOp ours, BinaryMpfrOp theirs,
                            std::uint64_t seed, int count,
                            const std::function<std::pair<Real, Real>(RealSampler&)>& pick) {
  RealSampler sample(seed);
  int skipped = 0;
  for (int i = 0; i < count; ++i) {
    const auto [a, b] = pick(sample);
    const Expected expected = reference(theirs, a, b);
    // The test must come before the call to ours, whose overflow guard would end the whole test
    // process.
    if (expected.overflow) {
      ++skipped;
      continue;
    }
    const Real actual = ours(a, b, runtime::kNoLocation);
    if (actual != expected.value) {
      ADD_FAILURE() << name << "(" << describe(a) << ", " << describe(b)
                    << ") = " << describe(actual) << ", expected " << describe(expected.value);
      // The count covers just the pairs drawn so far, so a low number does not by itself mean a
      // finished sweep.
      return skipped;
    }
  }
  return skipped;
}

double to_double(Real value) {
  // The significand is an integer of 40 bits, so one is 2^39 * 2^(1 - 40).
  const double magnitude = std::ldexp(static_cast<double>(value.significand()),
                                      value.exponent() - Real::kSignificandBits);
  return value.negative() ? -magnitude : magnitude;
}

bool on_midpoint(double value) {
  constexpr int kDoubleBits = 53;
  // Rounding 53 bits to 40 drops 13, so a midpoint has 4096 in its low 13 bits: 1 + 2^-40 becomes
  // 2^52 + 2^12.
  constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << (kDoubleBits - 40)) - 1;
  constexpr std::uint64_t kHalf = (kDroppedMask + 1) / 2;
  if (value == 0) return false;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // in [1/2, 1)
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, kDoubleBits));
  return (significand & kDroppedMask) == kHalf;
}

MidpointSides sweep_midpoints(const char* name, RealBinaryOp ours, BinaryMpfrOp theirs,
                              DoubleBinaryOp hardware, std::uint64_t seed, int wanted,
                              const std::function<std::pair<Real, Real>(RealSampler&)>& pick) {
  constexpr mpfr_prec_t kExactPrecision = 256;  // exact for + and x, decisive for / and sqrt
  constexpr int kDrawsPerHit = 100'000;
  RealSampler sample(seed);
  MidpointSides sides;
  int found = 0;
  // The draw limit ends the loop for a picker that seldom hits a midpoint; 300 wanted hits allow
  // 30 million draws, and the check after the loop reports the shortfall.
  for (long draw = 0; found < wanted && draw < long{wanted} * kDrawsPerHit; ++draw) {
    const auto [a, b] = pick(sample);
    const double result = hardware(to_double(a), to_double(b));
    if (!on_midpoint(result)) continue;
    // Counted before the overflow test, so the three sides may add up to less than `wanted`.
    ++found;
    const Expected expected = reference(theirs, a, b);
    if (expected.overflow) continue;
    const Real actual = ours(a, b, runtime::kNoLocation);
    if (actual != expected.value) {
      ADD_FAILURE() << name << "(" << describe(a) << ", " << describe(b)
                    << ") = " << describe(actual) << ", expected " << describe(expected.value);
      return sides;
    }
    const Mpfr ma(a, kExactPrecision);
    const Mpfr mb(b, kExactPrecision);
    Mpfr exact(kExactPrecision);
    theirs(exact.get(), ma.get(), mb.get(), MPFR_RNDN);
    // Magnitudes are compared, so a negative result further from zero than the double counts as
    // above.
    mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
    const int side = mpfr_cmp_d(exact.get(), std::fabs(result));
    (side > 0 ? sides.above : side < 0 ? sides.below : sides.on) += 1;
  }
  EXPECT_EQ(found, wanted) << name << ": too few double results on a midpoint";
  return sides;
}

}  // namespace kestrum::testing
