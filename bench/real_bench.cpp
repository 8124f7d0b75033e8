// Times the real's +, -, x, /, sqrt, sin and cos beside MPFR at 40 bits and beside the hardware
// double, each on the same operands: 1024 exact 40-bit values, taken in turn.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "real/real.h"

namespace {

using kestrum::real::Real;
namespace real = kestrum::real;

constexpr std::size_t kOperands = 1024;  // a power of two: the index wraps with a mask
// The mask is 1023, so (1023 + 1) & 1023 returns to 0 with no branch or division in the timed
// loops.
constexpr std::size_t kIndexMask = kOperands - 1;
constexpr mpfr_prec_t kPrecision = Real::kSignificandBits;
constexpr int kSpreadExponent = 20;  // operands between 2^-21 and 2^20 in magnitude
constexpr std::int32_t kSmallestDegrees = -32768;
constexpr std::int32_t kLargestDegrees = 32767;

// One operand set in the three forms.
struct Operands {
  std::array<Real, kOperands> real;
  std::array<double, kOperands> hardware;
  std::array<mpfr_t, kOperands> mpfr;

  // An mpfr_t is a C struct that owns separately allocated digits, so each one needs mpfr_init2
  // before set can store into it, and the matching mpfr_clear in the destructor.
  Operands() {
    for (auto& m : mpfr)
      mpfr_init2(m, kPrecision);
  }
  ~Operands() {
    for (auto& m : mpfr)
      mpfr_clear(m);
  }
  // A member-wise copy would share the digit storage between two sets and clear it twice, so the
  // sets are handed around by reference.
  Operands(const Operands&) = delete;
  Operands& operator=(const Operands&) = delete;

  // The double is built from the real and the MPFR number from the double, so all three hold the
  // same value. The index must be below kOperands.
  void set(std::size_t i, Real value) {
    real[i] = value;
    // The significand is an integer magnitude, so it is scaled by the exponent less 40 and the
    // sign is applied apart. A significand of 2^39 with exponent 1 gives 2^39 * 2^-39 = 1.
    hardware[i] = std::ldexp(static_cast<double>(value.significand()),
                             value.exponent() - Real::kSignificandBits) *
                  (value.negative() ? -1.0 : 1.0);
    mpfr_set_d(mpfr[i], hardware[i], MPFR_RNDN);  // exact: 40 bits fit a double
  }
};

// Draws an exponent from -20 to 20 and random significand bits, with kHiddenBit forced on whatever
// the engine yields. When negative_allowed is false the && skips the sign draw, so the flag also
// shifts what later draws return.
Real random_real(std::mt19937_64& engine, bool negative_allowed) {
  std::uniform_int_distribution<int> exponent(-kSpreadExponent, kSpreadExponent);
  const bool negative = negative_allowed && (engine() & 1) != 0;
  return Real::from_parts(negative, exponent(engine),
                          Real::kHiddenBit | (engine() & Real::kSignificandMax));
}

struct Data {
  Operands left;
  Operands right;
  Operands positive;
  Operands angles;  // radian conversions of whole-number degrees, as the program forms them

  Data() {
    // The fixed seed gives each run of one build the same operands. Adding or reordering draws in
    // the loop changes the values that follow.
    std::mt19937_64 engine(0xbe7c);
    std::uniform_int_distribution<std::int32_t> degrees(kSmallestDegrees, kLargestDegrees);
    for (std::size_t i = 0; i < kOperands; ++i) {
      left.set(i, random_real(engine, true));
      right.set(i, random_real(engine, true));
      positive.set(i, random_real(engine, false));
      angles.set(i, real::div(real::mul(real::from_whole(degrees(engine)), real::kPi),
                              real::from_whole(180)));
    }
  }
};

// Builds the operands on the first call and keeps them until the program exits. register_all makes
// that call, so construction is over before a benchmark runs and the references it registers stay
// valid.
const Data& data() {
  static const Data instance;
  return instance;
}

// --- the real -------------------------------------------------------------------------------

template <Real (*Op)(Real, Real, real::Where)>
void binary_real(benchmark::State& state) {
  const auto& a = data().left.real;
  const auto& b = data().right.real;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Op(a[i], b[i], kestrum::runtime::kNoLocation));
    i = (i + 1) & kIndexMask;
  }
}

template <Real (*Op)(Real)>
void unary_real(benchmark::State& state, const Operands& operands) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Op(operands.real[i]));
    i = (i + 1) & kIndexMask;
  }
}

// real::sqrt can also take a location, so this wrapper gives unary_real a function of exactly the
// type it expects.
Real sqrt_real(Real a) {
  return real::sqrt(a);
}

// --- MPFR -----------------------------------------------------------------------------------

using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

void binary_mpfr(benchmark::State& state, MpfrBinary op) {
  const auto& a = data().left.mpfr;
  const auto& b = data().right.mpfr;
  mpfr_t result;
  // One result is set up outside the loop and reused, so neither its allocation nor its release is
  // timed.
  mpfr_init2(result, kPrecision);
  std::size_t i = 0;
  for (auto _ : state) {
    op(result, a[i], b[i], MPFR_RNDN);
    benchmark::DoNotOptimize(result);
    // The result's digits lie behind a pointer in the mpfr_t; clobbering memory makes the compiler
    // treat writes to them as observed too.
    benchmark::ClobberMemory();
    i = (i + 1) & kIndexMask;
  }
  mpfr_clear(result);
}

void unary_mpfr(benchmark::State& state, MpfrUnary op, const Operands& operands) {
  mpfr_t result;
  mpfr_init2(result, kPrecision);
  std::size_t i = 0;
  for (auto _ : state) {
    op(result, operands.mpfr[i], MPFR_RNDN);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
    i = (i + 1) & kIndexMask;
  }
  mpfr_clear(result);
}

// --- the hardware double --------------------------------------------------------------------

template <typename Op>
void binary_double(benchmark::State& state, Op op) {
  const auto& a = data().left.hardware;
  const auto& b = data().right.hardware;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(a[i], b[i]));
    i = (i + 1) & kIndexMask;
  }
}

void unary_double(benchmark::State& state, double (*op)(double), const Operands& operands) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(operands.hardware[i]));
    i = (i + 1) & kIndexMask;
  }
}

// std::sqrt, std::sin and std::cos are overloaded; these wrappers give unary_double plain
// functions of type double(double) to point to.
double sqrt_double(double x) {
  return std::sqrt(x);
}
double sin_double(double x) {
  return std::sin(x);
}
double cos_double(double x) {
  return std::cos(x);
}

void register_all() {
  benchmark::RegisterBenchmark("add/real", binary_real<real::add>);
  benchmark::RegisterBenchmark("add/mpfr", binary_mpfr, mpfr_add);
  benchmark::RegisterBenchmark("add/double", binary_double<std::plus<>>, std::plus<>{});
  benchmark::RegisterBenchmark("sub/real", binary_real<real::sub>);
  benchmark::RegisterBenchmark("sub/mpfr", binary_mpfr, mpfr_sub);
  benchmark::RegisterBenchmark("sub/double", binary_double<std::minus<>>, std::minus<>{});
  benchmark::RegisterBenchmark("mul/real", binary_real<real::mul>);
  benchmark::RegisterBenchmark("mul/mpfr", binary_mpfr, mpfr_mul);
  benchmark::RegisterBenchmark("mul/double", binary_double<std::multiplies<>>, std::multiplies<>{});
  benchmark::RegisterBenchmark("div/real", binary_real<real::div>);
  benchmark::RegisterBenchmark("div/mpfr", binary_mpfr, mpfr_div);
  benchmark::RegisterBenchmark("div/double", binary_double<std::divides<>>, std::divides<>{});

  // The library keeps copies of the extra arguments until the benchmark runs, and Operands cannot
  // be copied, hence std::cref in the registrations below.
  const Operands& positive = data().positive;
  const Operands& angles = data().angles;
  benchmark::RegisterBenchmark("sqrt/real", unary_real<sqrt_real>, std::cref(positive));
  benchmark::RegisterBenchmark("sqrt/mpfr", unary_mpfr, mpfr_sqrt, std::cref(positive));
  benchmark::RegisterBenchmark("sqrt/double", unary_double, sqrt_double, std::cref(positive));
  benchmark::RegisterBenchmark("sin/real", unary_real<real::sin>, std::cref(angles));
  benchmark::RegisterBenchmark("sin/mpfr", unary_mpfr, mpfr_sin, std::cref(angles));
  benchmark::RegisterBenchmark("sin/double", unary_double, sin_double, std::cref(angles));
  benchmark::RegisterBenchmark("cos/real", unary_real<real::cos>, std::cref(angles));
  benchmark::RegisterBenchmark("cos/mpfr", unary_mpfr, mpfr_cos, std::cref(angles));
  benchmark::RegisterBenchmark("cos/double", unary_double, cos_double, std::cref(angles));
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  // Initialize takes the library's own flags out of argv, so whatever is left is unknown and ends
  // the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
