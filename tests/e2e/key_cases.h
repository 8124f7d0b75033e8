// The key scripts of the end-to-end tests and what the screen shows after each step: the line
// editor's keys and a resize at a prompt. The pseudo-terminal tests and the browser tests of the
// web build both run them.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_texts.h"

namespace kestrum::testing {

struct Step {
  std::string_view keys;
  std::string_view shown;  // the line after the second prompt once the keys have been handled
};

struct EditCase {
  const char* name;
  std::vector<Step> steps;  // the last one's text is also what Enter delivers
};

// Each case edits the second answer; the first was "123", which recall finds in the buffer.
inline const EditCase kEditCases[] = {
    {"Backspace", {{"456", "456"}, {"\b", "45"}}},
    {"EraseKey", {{"456", "456"}, {"\x7f", "45"}}},
    {"CtrlS", {{"456", "456"}, {"\x13", "45"}}},
    {"CtrlAClearsTheLine", {{"456", "456"}, {"\x01", ""}, {"7", "7"}}},
    {"LoneEscClearsTheLine", {{"456", "456"}, {"\x1b", ""}, {"7", "7"}}},
    {"EditingAnEmptyLineDoesNothing", {{"\b\x7f\x13\x01", ""}, {"8", "8"}}},
    {"CtrlFRecallsThePreviousLine", {{"\x06", "123"}}},
    {"CtrlFAfterATypedCharacter", {{"9", "9"}, {"\x06", "923"}}},
    {"CtrlDRecallsOneErasedCharacter", {{"456", "456"}, {"\b\b", "4"}, {"\x04", "45"}}},
    {"RecallStopsAtThePreviousLineEnd", {{"456\b\b", "4"}, {"\x04\x04\x04\x04\x06", "456"}}},
    {"IgnoredKeys",
     {{"4", "4"}, {"\t\x1b[A\x1b[B\x1b[1;5C\x1b[15~\x1bOP\x1b[H\x1b[3~", "4"}, {"5", "45"}}},
    // What a multiplexer or a paste sends: Esc together with the next key, a line feed for Enter.
    {"EscTogetherWithAKeyIsEscThenTheKey",
     {{"77", "77"},
      {"\x1b"
       "3",
       "3"}}},
    {"EscTogetherWithACursorKey", {{"77", "77"}, {"\x1b\x1b[A", ""}, {"5", "5"}}},
    {"SmileyIsIgnored", {{"4\xe2\x98\xba", "4"}, {"5", "45"}}},
};

inline void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
}

inline std::string digits(std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i)
    text += static_cast<char>('0' + (i + 1) % 10);
  return text;
}

struct ResizeStep {
  std::string keys;
  std::vector<std::string> rows;  // from the first prompt's row on
  ScreenPosition cursor;
};

struct ResizeCase {
  const char* name;
  int from_columns;
  int to_columns;
  bool report_late;  // the terminal answers the position query only after the first step
  std::vector<ResizeStep> steps;
};

inline const ResizeCase kResizeCases[] = {
    // On 40 columns the title takes two rows, so the first prompt is on the fourth.
    {"GrowAtAPrompt", 40, 80, false, {{digits(0, 30), {kPrompt0 + digits(0, 30)}, {3, 58}}}},
    {"ShrinkAtAPrompt",
     80,
     30,
     false,
     {{digits(0, 62), {kPrompt0 + digits(0, 2), digits(2, 32), digits(32, 62), ""}, {5, 0}},
      // Backspace in the first column erases the last column of the row above.
      {"\bx", {kPrompt0 + digits(0, 2), digits(2, 32), digits(32, 61) + "x", ""}, {5, 0}}}},
    // Rows typed at the new width, erased back across their wrap.
    {"EraseAcrossAWrapAfterAShrink",
     80,
     40,
     false,
     {{digits(0, 15), {kPrompt0 + digits(0, 12), digits(12, 15)}, {3, 3}},
      {"\b\b\b\b", {kPrompt0 + digits(0, 11), ""}, {2, 39}},
      {"x", {kPrompt0 + digits(0, 11) + "x", ""}, {3, 0}}}},
    // No answer in time: the column is clamped, as the terminal clamps its cursor; the late
    // answer is consumed, never typed.
    {"ShrinkWithTheReportLate",
     80,
     20,
     true,
     {{digits(0, 60),
       {"Please enter A's ma1", digits(1, 21), digits(21, 41), digits(41, 60)},
       {5, 19}},
      {"x",
       {"Please enter A's ma1", digits(1, 21), digits(21, 41), digits(41, 60) + "x", ""},
       {6, 0}}}},
};

inline void PrintTo(const ResizeCase& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace kestrum::testing
