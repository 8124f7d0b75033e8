// The resultant of two plane vectors, each given as a whole-number magnitude and direction.
#pragma once

#include <cstdint>

#include "real/real.h"

namespace kestrum::app {

struct Answers {
  std::int16_t magnitude_a;
  std::int16_t degrees_a;
  std::int16_t magnitude_b;
  std::int16_t degrees_b;
};

struct Resultant {
  real::Real cosine_sum;       // rounded to a whole number, held as a real
  real::Real sine_sum;         // not rounded
  std::int32_t length;         // the resultant's length rounded to a whole number, up to 65536
  real::Real direction_ratio;  // cosine sum / sine sum
};

// (degrees * pi) / 180, the product formed first. For every multiple of 180 from -9360 to 9360
// the result divided by kPi rounds to a whole number, so its sine is exactly zero.
real::Real radians(real::Real degrees);

// Writes nothing. A sine sum of exactly zero stops the program with run-time error 200 at the
// division that forms the direction ratio, after the length has been computed.
Resultant compute(const Answers& answers);

}  // namespace kestrum::app
