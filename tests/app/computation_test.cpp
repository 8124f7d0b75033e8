// The resultant of the four answers: the length, the cosine sum and the printed direction ratio,
// or the stop at the division when the sine sum is exactly zero.
#include "app/computation.h"

#include <gtest/gtest.h>

#include <string>

#include "numtext/numtext.h"
#include "runtime/runtime.h"
#include "support/child_process.h"

namespace kestrum::app {
namespace {

struct Row {
  Answers answers;
  std::int32_t length;
  std::int32_t cosine_sum;
  std::string_view ratio;  // as the report prints it
};

// Rows whose outcome is a report line.
const Row kReported[] = {
    {{3, 0, 4, 90}, 5, 3, " 7.5E-01"},
    {{3, 90, 4, 0}, 5, 4, " 1.3E+00"},  // the ratio is cosine sum over sine sum: 4/3
    {{10, 0, 5, 90}, 11, 10, " 2.0E+00"},
    {{10, 360, 5, 90}, 11, 10, " 2.0E+00"},
    {{5, 180, 5, 90}, 7, -5, "-1.0E+00"},
    {{-5, 0, 5, 90}, 7, -5, "-1.0E+00"},  // negative magnitudes are used as they are
    {{10, 45, 10, 135}, 14, 0, " 0.0E+00"},
    {{100, 30, 100, 150}, 100, 0, " 0.0E+00"},
    {{9, 90, 1, -90}, 8, 0, " 0.0E+00"},
    {{2, -90, 0, 0}, 2, 0, " 0.0E+00"},  // zero over a negative sine sum has no sign
    {{1, 0, 1, 1}, 2, 2, " 1.1E+02"},
    {{5, 60, 0, 90}, 5, 3, " 6.9E-01"},  // 2.5 or just above rounds to 3
    {{23170, 0, 23170, 90}, 32767, 23170, " 1.0E+00"},
    {{4, 150, 202, 0}, 199, 199, " 9.9E+01"},           // a ratio of 99.5 prints 9.9, not 1.0E+02
    {{30000, 0, 30000, 90}, 42426, 30000, " 1.0E+00"},  // the full length, not its low 16 bits
    {{-32768, 90, -32768, 90}, 65536, 0, " 0.0E+00"},   // the longest length there is
    {{1, 45, 0, 0}, 1, 1, " 1.4E+00"},      // the cosine sum 0.707 is rounded to 1 before the ratio
    {{10, 9540, 5, 0}, 5, -5, " 2.7E+09"},  // beyond +-9360 a multiple of 180 may leave a residue
};

TEST(Computation, ReportsLengthCosineSumAndRatio) {
  for (const Row& row : kReported) {
    const Answers& a = row.answers;
    SCOPED_TRACE(::testing::Message() << a.magnitude_a << ", " << a.degrees_a << ", "
                                      << a.magnitude_b << ", " << a.degrees_b);
    const Resultant r = compute(a);
    EXPECT_EQ(r.length, row.length);
    EXPECT_EQ(r.cosine_sum, real::from_whole(row.cosine_sum));
    EXPECT_EQ(numtext::real_to_text(r.direction_ratio, 2).view(), row.ratio);
  }
}

TEST(Computation, SixtyAndOneHundredFiftyDegreesAreNotBelowOneHalf) {
  // The rows 5, 60, 0, 90 and 4, 150, 202, 0 rely on these: a cosine term of 2.5 or more rounds
  // to 3, and a sine of 150 degrees not below 0.5 keeps the ratio at or under 99.5.
  const real::Real half = real::div(real::from_whole(1), real::from_whole(2));
  EXPECT_GE(real::compare(real::cos(radians(real::from_whole(60))), half), 0);
  EXPECT_GE(real::compare(real::sin(radians(real::from_whole(150))), half), 0);
}

TEST(Computation, ZeroSineSumStopsAtTheDivision) {
  const Answers kStopped[] = {
      {10, 0, 5, 0},   {10, 0, 5, 180}, {7, 720, 3, -180}, {0, 45, 0, 90},  {2, 60, 2, -60},
      {5, 90, 5, 270}, {0, 0, 0, 0},    {10, 30, 10, -30}, {1, 90, 1, 270},
  };
  std::string first_line;
  for (const Answers& a : kStopped) {
    SCOPED_TRACE(::testing::Message() << a.magnitude_a << ", " << a.degrees_a << ", "
                                      << a.magnitude_b << ", " << a.degrees_b);
    const auto result = testing::run_in_child([&] {
      runtime::start();
      compute(a);
    });
    EXPECT_EQ(result.exit_status, 200);
    ASSERT_EQ(result.output.substr(0, 18), "Runtime error 200 ");
    // Every one of them stops at the same place: the division that forms the ratio.
    if (first_line.empty()) first_line = result.output;
    EXPECT_EQ(result.output, first_line);
  }
}

}  // namespace
}  // namespace kestrum::app
