// The real's own failure points: the reductions of sine and cosine divide by kPi, which never
// fails, but a division is a failure point and keeps the location it has always had. The numbers
// are fixed for good, so they never change with the code.
#pragma once

#include "real/real.h"

namespace kestrum::real::error_locations {

inline constexpr Where kSineReduction{0x1F9D, 0x0170};
inline constexpr Where kCosineReduction{0x1F9D, 0x019C};

}  // namespace kestrum::real::error_locations
