// The table of vector cases: four answers and what the program makes of them. The computation's
// tests and the end-to-end tests of the dialogue both run it.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kestrum::testing {

struct VectorCase {
  std::array<std::string_view, 4> answers;  // as typed: magnitude A, degrees A, B's two
  std::string_view report;                  // the report line; empty for run-time error 200
  std::int32_t cosine_sum = 0;              // with a report: the rounded cosine sum
  std::string_view why = {};                // what the case shows, where it is not plain
};

inline constexpr VectorCase kVectorCases[] = {
    {{"3", "0", "4", "90"}, "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?", 3},
    {{"3", "90", "4", "0"},
     "Resultant Vector is (5,arctan[ 1.3E+00]). Okay?",
     4,
     "the ratio is cosine sum over sine sum: 4/3"},
    {{"10", "0", "5", "90"}, "Resultant Vector is (11,arctan[ 2.0E+00]). Okay?", 10},
    {{"10", "360", "5", "90"}, "Resultant Vector is (11,arctan[ 2.0E+00]). Okay?", 10},
    {{"5", "180", "5", "90"}, "Resultant Vector is (7,arctan[-1.0E+00]). Okay?", -5},
    {{"-5", "0", "5", "90"},
     "Resultant Vector is (7,arctan[-1.0E+00]). Okay?",
     -5,
     "negative magnitudes are used as they are"},
    {{"10", "45", "10", "135"}, "Resultant Vector is (14,arctan[ 0.0E+00]). Okay?", 0},
    {{"100", "30", "100", "150"}, "Resultant Vector is (100,arctan[ 0.0E+00]). Okay?", 0},
    {{"9", "90", "1", "-90"}, "Resultant Vector is (8,arctan[ 0.0E+00]). Okay?", 0},
    {{"2", "-90", "0", "0"},
     "Resultant Vector is (2,arctan[ 0.0E+00]). Okay?",
     0,
     "zero over a negative sine sum has no sign"},
    {{"1", "0", "1", "1"}, "Resultant Vector is (2,arctan[ 1.1E+02]). Okay?", 2},
    {{"5", "60", "0", "90"},
     "Resultant Vector is (5,arctan[ 6.9E-01]). Okay?",
     3,
     "2.5 or just above rounds to 3"},
    {{"23170", "0", "23170", "90"}, "Resultant Vector is (32767,arctan[ 1.0E+00]). Okay?", 23170},
    {{"4", "150", "202", "0"},
     "Resultant Vector is (199,arctan[ 9.9E+01]). Okay?",
     199,
     "a ratio of 99.5 prints 9.9, not 1.0E+02"},
    {{"30000", "0", "30000", "90"},
     "Resultant Vector is (42426,arctan[ 1.0E+00]). Okay?",
     30000,
     "the full length, not its low 16 bits"},
    {{"-32768", "90", "-32768", "90"},
     "Resultant Vector is (65536,arctan[ 0.0E+00]). Okay?",
     0,
     "the longest length there is"},
    {{"1", "45", "0", "0"},
     "Resultant Vector is (1,arctan[ 1.4E+00]). Okay?",
     1,
     "the cosine sum 0.707 is rounded to 1 before the ratio"},
    {{"10", "9540", "5", "0"},
     "Resultant Vector is (5,arctan[ 2.7E+09]). Okay?",
     -5,
     "beyond +-9360 a multiple of 180 may leave a residue"},
    {{"10", "0", "5", "0"}, ""},
    {{"10", "0", "5", "180"}, ""},
    {{"7", "720", "3", "-180"}, ""},
    {{"0", "45", "0", "90"}, ""},
    {{"2", "60", "2", "-60"}, ""},
    {{"5", "90", "5", "270"}, ""},
    {{"0", "0", "0", "0"}, "", 0, "zero over zero is a division by zero too"},
    {{"10", "30", "10", "-30"}, "", 0, "the sine is exactly odd"},
    {{"1", "90", "1", "270"}, "", 0, "the sine is exactly 1 and -1 there"},
};

// "3_0_4_90", "-5_0_5_90" as "m5_0_5_90": a test name for a case.
inline std::string case_name(const VectorCase& c) {
  std::string name;
  for (const std::string_view a : c.answers) {
    if (!name.empty()) name += '_';
    for (const char ch : a)
      name += ch == '-' ? 'm' : ch;
  }
  return name;
}

inline void PrintTo(const VectorCase& c, std::ostream* out) {
  *out << case_name(c);
}

}  // namespace kestrum::testing
