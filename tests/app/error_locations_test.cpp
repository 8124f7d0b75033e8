// The program's failure points keep the locations that it has always shown: a user tells from the
// error line which check failed, so no edit of the code may move one.
#include "app/error_locations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kestrum::app {
namespace {

// Joins unit and offset as upper-case hexadecimal, each padded with zeros to four digits, so
// 0x5BF8 and 0x30 become "5BF8:0030".
std::string shown(runtime::Location where) {
  // Nine characters and the closing null fill this exactly; snprintf would cut a longer text
  // short, and the comparison would then fail.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", where.unit, where.offset);
  return text;
}

TEST(ErrorLocations, TableIsFixed) {
  namespace at = error_locations;
  // The expected texts are written out by hand and not derived from the constants, so a constant
  // that moves no longer matches. Locations need not be unique: the multiplication by pi and the
  // division by a half-turn share 5BF8:0030.
  const struct Case {
    const char* name;
    runtime::Location where;
    const char* expected;
  } cases[] = {
      {"title line", at::kTitleLine, "00A7:00B4"},
      {"remark line", at::kRemarkLine, "00A7:00BC"},
      {"A's magnitude prompt", at::kMagnitudeA.prompt, "00A7:00C4"},
      {"A's magnitude", at::kMagnitudeA.answer, "00A7:00C5"},
      {"A's degrees prompt", at::kDegreesA.prompt, "00A7:00C8"},
      {"A's degrees", at::kDegreesA.answer, "00A7:00C9"},
      {"B's magnitude prompt", at::kMagnitudeB.prompt, "00A7:00CC"},
      {"B's magnitude", at::kMagnitudeB.answer, "00A7:00CD"},
      {"B's degrees prompt", at::kDegreesB.prompt, "00A7:00D0"},
      {"B's degrees", at::kDegreesB.answer, "00A7:00D1"},
      {"progress line", at::kProgressLine, "00A7:00DC"},
      {"report line", at::kReportLine, "00A7:0104"},
      {"closing line", at::kClosingLine, "00A7:0110"},
      {"degrees times pi", at::kDegreesTimesPi, "5BF8:0030"},
      {"over a half-turn", at::kOverHalfTurn, "5BF8:0030"},
      {"A's cosine term", at::kCosineTermA, "5BF8:0058"},
      {"B's cosine term", at::kCosineTermB, "5BF8:005C"},
      {"cosine sum", at::kCosineSum, "5BF8:0060"},
      {"A's sine term", at::kSineTermA, "5BF8:0064"},
      {"B's sine term", at::kSineTermB, "5BF8:0068"},
      {"sine sum", at::kSineSum, "5BF8:006C"},
      {"square sum", at::kSquareSum, "5BF8:0074"},
      {"length", at::kLength, "5BF8:0078"},
      {"direction ratio", at::kDirectionRatio, "5BF8:007C"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run lists each entry that moved. The name
  // is needed in the message because a shared location does not tell which row failed.
  for (const Case& c : cases) {
    EXPECT_EQ(shown(c.where), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kestrum::app
