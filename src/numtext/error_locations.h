// Number text's failure points: the real operations that scale a real for printing. None of them
// can fail (every scaled value lies within the real's range), but each keeps the location it has
// always had. The numbers are fixed for good, so they never change with the code.
#pragma once

#include "real/real.h"

namespace kestrum::numtext::error_locations {

inline constexpr real::Where kScaleDown{0x9293, 0x00A8};       // by a power of ten above 1
inline constexpr real::Where kScaleUp{0x9293, 0x00AC};         // by a power of ten of 1 or more
inline constexpr real::Where kScaleByTen{0x9293, 0x00B4};      // once more, below 1 after scaling
inline constexpr real::Where kPowerOfTenStep{0x6DE8, 0x0034};  // a table entry times ten

}  // namespace kestrum::numtext::error_locations
