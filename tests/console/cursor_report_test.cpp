// The cursor position report picked out of the input that comes while the console waits for it:
// the report is taken whole, and every other byte goes back, in order, as typing.
#include "console/core/cursor_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrum::console {
namespace {

struct Scanned {
  std::string typing;                    // handed back, in order, the rest released at the end
  std::optional<CursorPosition> report;  // the first complete report
  std::string after;                     // what came after the report, left unread
};

Scanned scan(std::string_view input) {
  CursorReportScanner scanner;
  Scanned result;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto step = scanner.feed(static_cast<unsigned char>(input[i]));
    result.typing += step.handed_back;
    if (step.complete) {
      result.report = scanner.position();
      result.after = input.substr(i + 1);
      return result;
    }
  }
  result.typing += scanner.release();
  return result;
}

TEST(CursorReport, TakenWholeAmongTypedKeys) {
  const struct {
    const char* name;
    std::string input;
    std::string typing;
    CursorPosition report;
    std::string after;
  } cases[] = {
      {"the report alone", "\x1b[3;29R", "", {2, 28}, ""},
      {"keys before and after", "ab\x1b[12;1Rcd", "ab", {11, 0}, "cd"},
      {"a cursor key before it", "\x1b[A\x1b[5;7R", "\x1b[A", {4, 6}, ""},
      {"an Esc key before it", "\x1b\x1b[5;7R", "\x1b", {4, 6}, ""},
      {"beyond the largest screen", "\x1b[999999;300R", "", {255, 255}, ""},
      {"zero counts as the first", "\x1b[0;0R", "", {0, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Scanned got = scan(c.input);
    EXPECT_EQ(got.typing, c.typing);
    ASSERT_TRUE(got.report);
    EXPECT_EQ(got.report->row, c.report.row);
    EXPECT_EQ(got.report->column, c.report.column);
    EXPECT_EQ(got.after, c.after);
  }
}

TEST(CursorReport, AnythingElseGoesBackAsTyping) {
  for (const std::string& input :
       std::vector<std::string>{"\x1b[5;x", "\x1b[5R", "\x1b[;5R", "9\x1b[40;z", "\x1bOP",
                                "\x1b[" + std::string(20, '1') + ";1R"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    const Scanned got = scan(input);
    EXPECT_FALSE(got.report);
    EXPECT_EQ(got.typing, input);
  }
}

// A report that has begun (Esc and '[' seen) when the wait ends is still the terminal's answer:
// nothing of it goes back, and the rest completes it whenever it comes. A lone Esc may be the
// Esc key, so it goes back; so does the start of a key sequence once it turns out to be one.
TEST(CursorReport, ABegunReportOutlastsTheWait) {
  const struct {
    const char* name;
    std::string in_time;
    std::string released;  // handed back when the wait ends
    std::string later;
    bool complete;
    std::string typing;  // handed back by the later bytes
  } cases[] = {
      {"cut after the separator", "\x1b[3;", "", "29R", true, ""},
      {"cut after the introducer", "\x1b[", "", "12;1R", true, ""},
      {"a lone Esc", "\x1b", "\x1b", "[3;29R", false, "[3;29R"},
      {"a cursor key after all", "\x1b[", "", "Ax", false, "\x1b[Ax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CursorReportScanner scanner;
    std::string typing;
    for (const char byte : c.in_time)
      typing += scanner.feed(static_cast<unsigned char>(byte)).handed_back;
    EXPECT_EQ(typing, "");
    EXPECT_EQ(scanner.release(), c.released);
    typing.clear();
    bool complete = false;
    for (const char byte : c.later) {
      const auto step = scanner.feed(static_cast<unsigned char>(byte));
      typing += step.handed_back;
      complete = complete || step.complete;
    }
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(typing, c.typing);
  }
}

}  // namespace
}  // namespace kestrum::console
