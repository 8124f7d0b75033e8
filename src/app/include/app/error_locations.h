// The program's failure points and the location each one shows in the run-time error line. The
// numbers are fixed for good: a user tells from them which check failed, so they never change
// with the code. The unit 00A7 is the dialogue's, 5BF8 the resultant computation's.
#pragma once

#include "runtime/error.h"

namespace kestrum::app::error_locations {

using runtime::Location;

/// The output checks after the fixed lines and the report.
inline constexpr Location kTitleLine{0x00A7, 0x00B4};
inline constexpr Location kRemarkLine{0x00A7, 0x00BC};
inline constexpr Location kProgressLine{0x00A7, 0x00DC};
inline constexpr Location kReportLine{0x00A7, 0x0104};
inline constexpr Location kClosingLine{0x00A7, 0x0110};

/// A question's two checks: after its prompt, and after its answer (run-time error 106).
struct Question {
  Location prompt;
  Location answer;
};
inline constexpr Question kMagnitudeA{{0x00A7, 0x00C4}, {0x00A7, 0x00C5}};
inline constexpr Question kDegreesA{{0x00A7, 0x00C8}, {0x00A7, 0x00C9}};
inline constexpr Question kMagnitudeB{{0x00A7, 0x00CC}, {0x00A7, 0x00CD}};
inline constexpr Question kDegreesB{{0x00A7, 0x00D0}, {0x00A7, 0x00D1}};

/// The computation's real operations. Only the ratio can fail (run-time error 200, a sine sum of
/// zero); the others keep the locations they have always had, some shared by two operations.
inline constexpr Location kDegreesTimesPi{0x5BF8, 0x0030};
inline constexpr Location kOverHalfTurn{0x5BF8, 0x0030};
inline constexpr Location kCosineTermA{0x5BF8, 0x0058};
inline constexpr Location kCosineTermB{0x5BF8, 0x005C};
inline constexpr Location kCosineSum{0x5BF8, 0x0060};  // the sum and its rounding
inline constexpr Location kSineTermA{0x5BF8, 0x0064};
inline constexpr Location kSineTermB{0x5BF8, 0x0068};
inline constexpr Location kSineSum{0x5BF8, 0x006C};
inline constexpr Location kSquareSum{0x5BF8, 0x0074};  // both squares and their sum
inline constexpr Location kLength{0x5BF8, 0x0078};     // the square root and its rounding
inline constexpr Location kDirectionRatio{0x5BF8, 0x007C};

}  // namespace kestrum::app::error_locations
