// The resultant of the four answers: the length, the cosine sum and the printed direction ratio,
// or the stop at the division when the sine sum is exactly zero.
#include "app/computation.h"

#include <gtest/gtest.h>

#include <string>

#include "numtext/numtext.h"
#include "runtime/frame.h"
#include "support/subprocess.h"
#include "support/vector_cases.h"

namespace kestrum::app {
namespace {

using testing::kVectorCases;
using testing::VectorCase;

Answers answers_of(const VectorCase& c) {
  const auto whole = [&](std::size_t i) {
    return static_cast<std::int16_t>(std::stoi(std::string(c.answers[i])));
  };
  return {whole(0), whole(1), whole(2), whole(3)};
}

// The piece of the report line between `open` and `close`.
std::string_view piece(std::string_view report, std::string_view open, char close) {
  const std::size_t start = report.find(open) + open.size();
  return report.substr(start, report.find(close, start) - start);
}

TEST(Computation, ReportsLengthCosineSumAndRatio) {
  for (const VectorCase& c : kVectorCases) {
    if (c.report.empty()) continue;
    SCOPED_TRACE(testing::case_name(c) + " " + std::string(c.why));
    const Resultant r = compute(answers_of(c));
    EXPECT_EQ(std::to_string(r.length), piece(c.report, "(", ','));
    EXPECT_EQ(r.cosine_sum, real::from_whole(c.cosine_sum));
    EXPECT_EQ(numtext::real_to_text(r.direction_ratio, 2).view(), piece(c.report, "[", ']'));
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
  std::string first_line;
  for (const VectorCase& c : kVectorCases) {
    if (!c.report.empty()) continue;
    SCOPED_TRACE(testing::case_name(c) + " " + std::string(c.why));
    const auto result = testing::run_in_child([&] {
      runtime::start();
      compute(answers_of(c));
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
