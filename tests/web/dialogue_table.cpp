// Prints the end-to-end tests' texts and case tables as JSON for the browser tests, so that both
// kinds of test run the same cases with the same expected screens.
#include <cstdio>
#include <string>
#include <string_view>

#include "dialogue_texts.h"
#include "key_cases.h"
#include "support/vector_cases.h"

namespace kestrum::testing {
namespace {

constexpr int kExitNormal = 0;
// Used for a case whose report is empty, see vector_case.
constexpr int kExitDivisionByZero = 200;

/// A JSON string; control codes as \u escapes, other bytes as they are (the texts are UTF-8).
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for codes
    // below 0x20 and be escaped; as unsigned it is 195 and is copied unchanged.
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (code < 0x20 || code == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Joins what each returns for the items, unquoted, so each must return a complete JSON value; an
// empty range gives [].
template <typename Range, typename Each>
std::string list(const Range& items, Each each) {
  std::string out = "[";
  for (const auto& item : items) {
    // Only the opening bracket is there before the first item, so a size above 1 means that a
    // value precedes this one. This relies on each never returning empty text.
    if (out.size() > 1) out += ",";
    out += each(item);
  }
  return out + "]";
}

// The expected exit status is derived, not stored: an empty report means the run ends with status
// 200, any other report with 0. The report is written in both cases, as "" when empty.
std::string vector_case(const VectorCase& c) {
  return "{\"name\":" + quoted(case_name(c)) +
         ",\"answers\":" + list(c.answers, [](std::string_view a) { return quoted(a); }) +
         ",\"report\":" + quoted(c.report) +
         ",\"status\":" + std::to_string(c.report.empty() ? kExitDivisionByZero : kExitNormal) +
         "}";
}

std::string edit_case(const EditCase& c) {
  return "{\"name\":" + quoted(c.name) + ",\"steps\":" +
         list(c.steps,
              [](const Step& s) {
                return "{\"keys\":" + quoted(s.keys) + ",\"shown\":" + quoted(s.shown) + "}";
              }) +
         "}";
}

std::string resize_case(const ResizeCase& c) {
  return "{\"name\":" + quoted(c.name) + ",\"fromColumns\":" + std::to_string(c.from_columns) +
         ",\"toColumns\":" + std::to_string(c.to_columns) +
         ",\"reportLate\":" + (c.report_late ? "true" : "false") + ",\"steps\":" +
         list(c.steps,
              [](const ResizeStep& s) {
                // The cursor is a two-element array, row first, then column.
                return "{\"keys\":" + quoted(s.keys) +
                       ",\"rows\":" + list(s.rows, [](const std::string& r) { return quoted(r); }) +
                       ",\"cursor\":[" + std::to_string(s.cursor.row) + "," +
                       std::to_string(s.cursor.column) + "]}";
              }) +
         "}";
}

}  // namespace
}  // namespace kestrum::testing

int main() {
  using namespace kestrum::testing;
  // Since quoted() escapes line feeds inside the texts, the output is a single line, ended by the
  // newline added here.
  const std::string table =
      "{\"title\":" + quoted(kTitleLine) + ",\"remark\":" + quoted(kRemarkLine) +
      ",\"prompts\":" + list(kPrompts, [](std::string_view p) { return quoted(p); }) +
      ",\"progress\":" + quoted(kProgressLine) + ",\"closing\":" + quoted(kClosingLine) +
      ",\"breakMessage\":" + quoted(kBreakMessage) +
      ",\"firstPromptRow\":" + std::to_string(kFirstPromptRow) +
      ",\"vectorCases\":" + list(kVectorCases, vector_case) +
      ",\"editCases\":" + list(kEditCases, edit_case) +
      ",\"resizeCases\":" + list(kResizeCases, resize_case) + "}\n";
  std::fwrite(table.data(), 1, table.size(), stdout);
  return 0;
}
