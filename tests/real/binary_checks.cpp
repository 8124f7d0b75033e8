#include "binary_checks.h"

namespace kestrum::testing {

void check_cases(RealBinaryOp ours, BinaryMpfrOp theirs, std::span<const BinaryCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(ours(c.a, c.b, real::Where::current())), describe(c.expected));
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
    if (expected.overflow) {
      ++skipped;
      continue;
    }
    const Real actual = ours(a, b, real::Where::current());
    if (actual != expected.value) {
      ADD_FAILURE() << name << "(" << describe(a) << ", " << describe(b)
                    << ") = " << describe(actual) << ", expected " << describe(expected.value);
      return skipped;
    }
  }
  return skipped;
}

}  // namespace kestrum::testing
