// The cursor position report picked out of the input that comes while the console waits for it:
// the report is taken whole, the terminal's bytes of one that breaks are thrown away, and the
// keys go back, in order, as typing.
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
  scanner.wait_begins();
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
      {"a DEL inside is nothing", "\x1b[12\x7f;3R", "", {11, 2}, ""},
      {"an Esc starts a new one", "\x1b[12\x1b[3;4R", "", {2, 3}, ""},
      {"one cut short by a control", "\x1b[12;\r\x1b[3;4R", "\r", {2, 3}, ""},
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

// A CAN or SUB cancels a report: all of it is still the terminal's, and it gives no position.
TEST(CursorReport, ACancelledReportGivesNoPositionAndNothingGoesBack) {
  for (const std::string input : {"\x1b[12\x18;3R",
                                  "\x1b[12;\x1a"
                                  "3R",
                                  "\x1b[\x18"
                                  "1;3R"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    CursorReportScanner scanner;
    scanner.wait_begins();
    std::string typing;
    bool complete = false;
    bool cancelled = false;
    for (const char byte : input) {
      const auto step = scanner.feed(static_cast<unsigned char>(byte));
      typing += step.handed_back;
      complete = step.complete;
      cancelled = step.cancelled;
    }
    EXPECT_TRUE(complete);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(typing, "");
  }
}

// Outside a wait nothing is taken: an Esc there is a key's.
TEST(CursorReport, OutsideAWaitEverythingGoesBack) {
  CursorReportScanner scanner;
  std::string typing;
  for (const char byte : std::string("1\x1b[3;29R"))
    typing += scanner.feed(static_cast<unsigned char>(byte)).handed_back;
  EXPECT_EQ(typing, "1\x1b[3;29R");
}

// A report that has begun (Esc and '[' seen) when the wait ends is still the terminal's answer:
// nothing of it goes back, and the rest completes it whenever it comes. Keys typed after the
// wait that do not complete it are keys, and the report's bytes are thrown away. A lone Esc may
// be the Esc key, so it goes back.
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
      {"keys after a cut", "\x1b[12;", "", "2\r", false, "2\r"},
      {"Enter after the introducer", "\x1b[", "", "5\r", false, "5\r"},
      {"a letter after a cut", "\x1b[", "", "Ax", false, "Ax"},
      {"the Esc key after a cut", "\x1b[12;", "",
       "\x1b"
       "12",
       false,
       "\x1b"
       "12"},
      {"Backspace after a cut", "\x1b[12;", "",
       "\x7f"
       "5",
       false,
       "\x7f"
       "5"},
      {"DEL and CAN in time", "\x1b[1\x7f\x18", "", "2;3R", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CursorReportScanner scanner;
    scanner.wait_begins();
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
