// Checks of a two-operand operation: a boundary table and random pairs, both against the
// reference.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <utility>

#include "mpfr_reference.h"

namespace kestrum::testing {

using RealBinaryOp = Real (*)(Real, Real, real::Where);

struct BinaryCase {
  const char* what;  // why the case is hard
  Real a;
  Real b;
  Real expected;
};

// Checks ours(a, b) == expected for every case, and that the reference agrees with the table.
void check_cases(RealBinaryOp ours, BinaryMpfrOp theirs, std::span<const BinaryCase> cases);

// Checks `count` pairs from `pick` (called with the sampler) against `theirs`. Pairs whose
// reference overflows are skipped; the guard has tests of its own. Returns how many were skipped.
int sweep_against_reference(const char* name, RealBinaryOp ours, BinaryMpfrOp theirs,
                            std::uint64_t seed, int count,
                            const std::function<std::pair<Real, Real>(RealSampler&)>& pick);

// The double of a real: exact, 40 bits fit.
double to_double(Real value);

// Whether a double lies exactly halfway between two neighbouring reals: the one place where
// rounding the double result of an operation to 40 bits does not round the exact result.
bool on_midpoint(double value);

// Where the exact results of the pairs that sweep_midpoints checked lay against the double.
struct MidpointSides {
  int above = 0;  // in magnitude
  int on = 0;
  int below = 0;
};

using DoubleBinaryOp = double (*)(double, double);

// Draws pairs from `pick` until `wanted` of them have a double result, hardware(a, b), on a
// midpoint, and checks ours(a, b) for each against `theirs` (overflows skipped).
MidpointSides sweep_midpoints(const char* name, RealBinaryOp ours, BinaryMpfrOp theirs,
                              DoubleBinaryOp hardware, std::uint64_t seed, int wanted,
                              const std::function<std::pair<Real, Real>(RealSampler&)>& pick);

}  // namespace kestrum::testing
