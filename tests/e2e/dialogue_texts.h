// What the program shows, written out here on their own so that a wrong text in the program is
// caught, and the helpers that drive its dialogue on a pseudo-terminal.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/pty_session.h"

namespace kestrum::testing {

inline const std::string kProgram = KESTRUM_BINARY;

inline constexpr std::string_view kTitleLine =
    "Kestrum | adds two plane vectors in 40-bit real arithmetic";
inline constexpr std::string_view kRemarkLine = "Don't laugh, it only took 2 minutes...";
inline constexpr std::array<std::string_view, 4> kPrompts = {
    "Please enter A's magnitude: ", "Please enter A's degrees: ", "Please enter B's magnitude: ",
    "Please enter B's degrees: "};
inline constexpr std::string_view kProgressLine = "Adding...";
inline constexpr std::string_view kClosingLine = "Ending...";
inline constexpr std::string_view kBreakMessage = "^C";
inline constexpr std::string_view kErrorLineStart = "Runtime error ";

// The screen rows of the dialogue: the two fixed lines, then the first prompt.
inline constexpr int kFirstPromptRow = 2;

// A prompt as a screen row shows it: the trailing blank is not told apart from an empty cell.
inline std::string_view on_screen(std::string_view prompt) {
  return prompt.substr(0, prompt.size() - 1);
}

struct ErrorLine {
  int code;
  std::string location;  // "XXXX:XXXX"
};

// The run-time error line that `row` holds exactly, if it holds one.
std::optional<ErrorLine> parse_error_line(std::string_view row);

// Waits for prompt `index` (0-3) and types `line` and Enter; false if the prompt never came.
bool answer(PtySession& session, int index, std::string_view line);
// The four answers, each typed after its prompt.
bool answer_all(PtySession& session, const std::array<std::string_view, 4>& lines);

// One run of the computation: the four answers and the report line, or an empty report for
// run-time error 200.
struct VectorCase {
  std::array<std::string_view, 4> answers;
  std::string_view report;
};

inline constexpr VectorCase kVectorCases[] = {
    {{"3", "0", "4", "90"}, "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?"},
    {{"3", "90", "4", "0"}, "Resultant Vector is (5,arctan[ 1.3E+00]). Okay?"},
    {{"10", "0", "5", "90"}, "Resultant Vector is (11,arctan[ 2.0E+00]). Okay?"},
    {{"10", "360", "5", "90"}, "Resultant Vector is (11,arctan[ 2.0E+00]). Okay?"},
    {{"5", "180", "5", "90"}, "Resultant Vector is (7,arctan[-1.0E+00]). Okay?"},
    {{"-5", "0", "5", "90"}, "Resultant Vector is (7,arctan[-1.0E+00]). Okay?"},
    {{"10", "45", "10", "135"}, "Resultant Vector is (14,arctan[ 0.0E+00]). Okay?"},
    {{"100", "30", "100", "150"}, "Resultant Vector is (100,arctan[ 0.0E+00]). Okay?"},
    {{"9", "90", "1", "-90"}, "Resultant Vector is (8,arctan[ 0.0E+00]). Okay?"},
    {{"2", "-90", "0", "0"}, "Resultant Vector is (2,arctan[ 0.0E+00]). Okay?"},
    {{"1", "0", "1", "1"}, "Resultant Vector is (2,arctan[ 1.1E+02]). Okay?"},
    {{"5", "60", "0", "90"}, "Resultant Vector is (5,arctan[ 6.9E-01]). Okay?"},
    {{"23170", "0", "23170", "90"}, "Resultant Vector is (32767,arctan[ 1.0E+00]). Okay?"},
    {{"4", "150", "202", "0"}, "Resultant Vector is (199,arctan[ 9.9E+01]). Okay?"},
    {{"30000", "0", "30000", "90"}, "Resultant Vector is (42426,arctan[ 1.0E+00]). Okay?"},
    {{"10", "9540", "5", "0"}, "Resultant Vector is (5,arctan[ 2.7E+09]). Okay?"},
    {{"10", "0", "5", "0"}, ""},
    {{"10", "0", "5", "180"}, ""},
    {{"7", "720", "3", "-180"}, ""},
    {{"0", "45", "0", "90"}, ""},
    {{"2", "60", "2", "-60"}, ""},
    {{"5", "90", "5", "270"}, ""},
    {{"0", "0", "0", "0"}, ""},
    {{"10", "30", "10", "-30"}, ""},
    {{"1", "90", "1", "270"}, ""},
};

void PrintTo(const VectorCase& c, std::ostream* out);

// "3_0_4_90", "-5_0_5_90" as "m5_0_5_90": a test name for a case.
std::string case_name(const VectorCase& c);

}  // namespace kestrum::testing
