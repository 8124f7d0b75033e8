/*
 * Adds two vectors by components. Each whole-number answer becomes a real, the angles go through
 * radians, and the cosine and sine sums then give the length and the direction ratio. Each
 * operation carries a location constant for the step it belongs to. Magnitude 3 at 0 degrees and 4
 * at 90 give sums of about 3 and 4, length 5 and ratio about 0.75.
 */
#include "app/computation.h"

#include "app/error_locations.h"

namespace kestrum::app {

using real::Real;
namespace at = error_locations;

namespace {
constexpr Real kHalfTurnDegrees = real::from_whole(180);
}  // namespace

Real radians(Real degrees) {
  return real::div(real::mul(degrees, real::kPi, at::kDegreesTimesPi), kHalfTurnDegrees,
                   at::kOverHalfTurn);
}

Resultant compute(const Answers& answers) {
  const Real magnitude_a = real::from_whole(answers.magnitude_a);
  const Real magnitude_b = real::from_whole(answers.magnitude_b);
  const Real angle_a = radians(real::from_whole(answers.degrees_a));
  const Real angle_b = radians(real::from_whole(answers.degrees_b));

  Resultant r;
  const Real cosine_term_a = real::mul(magnitude_a, real::cos(angle_a), at::kCosineTermA);
  const Real cosine_term_b = real::mul(magnitude_b, real::cos(angle_b), at::kCosineTermB);
  // The rounded sum feeds both the length and the ratio: a cosine sum of 0.4 counts as 0 in each,
  // while the sine sum keeps its fraction.
  r.cosine_sum = real::from_whole(
      real::round(real::add(cosine_term_a, cosine_term_b, at::kCosineSum), at::kCosineSum));
  const Real sine_term_a = real::mul(magnitude_a, real::sin(angle_a), at::kSineTermA);
  const Real sine_term_b = real::mul(magnitude_b, real::sin(angle_b), at::kSineTermB);
  r.sine_sum = real::add(sine_term_a, sine_term_b, at::kSineSum);
  const Real square_sum =
      real::add(real::mul(r.cosine_sum, r.cosine_sum, at::kSquareSum),
                real::mul(r.sine_sum, r.sine_sum, at::kSquareSum), at::kSquareSum);
  r.length = real::round(real::sqrt(square_sum, at::kLength), at::kLength);
  r.direction_ratio = real::div(r.cosine_sum, r.sine_sum, at::kDirectionRatio);
  return r;
}

}  // namespace kestrum::app
