// The program's dialogue: two fixed lines, four questions, the report, the end.
#pragma once

#include <string_view>

namespace kestrum::app {

inline constexpr std::string_view kTitleLine =
    "Kestrum | adds two plane vectors in 40-bit real arithmetic";
inline constexpr std::string_view kRemarkLine = "Don't laugh, it only took 2 minutes...";
inline constexpr std::string_view kPromptMagnitudeA = "Please enter A's magnitude: ";
inline constexpr std::string_view kPromptDegreesA = "Please enter A's degrees: ";
inline constexpr std::string_view kPromptMagnitudeB = "Please enter B's magnitude: ";
inline constexpr std::string_view kPromptDegreesB = "Please enter B's degrees: ";
inline constexpr std::string_view kProgressLine = "Adding...";
inline constexpr std::string_view kReportOpening = "Resultant Vector is (";
inline constexpr std::string_view kReportMiddle = ",arctan[";
inline constexpr std::string_view kReportClosing = "]). Okay?";
inline constexpr std::string_view kClosingLine = "Ending...";

inline constexpr int kMagnitudeWidth = 0;  // minimal width
inline constexpr int kRatioWidth = 5;      // the scientific form with two digits

// Runs from the cleared screen to the halt; every end goes through the termination path.
[[noreturn]] void run_dialogue();

}  // namespace kestrum::app
