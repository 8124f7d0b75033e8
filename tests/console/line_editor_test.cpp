// The line editor: lines typed one after another over the same buffer, each checked for the line
// the readers get and for what the last one echoed.
#include "console/core/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrum::console {
namespace {

struct Typed {
  std::string line;  // the delivered line, or what was typed when no Enter came
  std::string echo;  // the echo of the last line's keys, in console codes
};

// An echo as the codes a plain screen would show in its place: an erase as backspace, blank,
// backspace.
std::string as_codes(const Echo& echo) {
  std::string codes;
  for (const EchoStep step : echo.steps()) {
    switch (step.kind) {
      case EchoStep::Kind::kCharacter:
        codes += static_cast<char>(step.code);
        break;
      case EchoStep::Kind::kErase:
        codes += "\b \b";
        break;
      case EchoStep::Kind::kLineEnd:
        codes += "\r\n";
        break;
    }
  }
  return codes;
}

// Each entry of `lines` is the keys of one line; earlier lines leave their bytes behind.
Typed type_lines(const std::vector<std::string>& lines) {
  LineEditor editor;
  Typed result;
  for (const std::string& keys : lines) {
    editor.begin_line();
    result = {};
    bool complete = false;
    for (const char key : keys) {
      Echo echo;
      complete = editor.apply(key_of(static_cast<unsigned char>(key)), echo);
      result.echo += as_codes(echo);
    }
    result.line = complete ? std::string(editor.line()) : std::string(editor.typed());
  }
  return result;
}

const std::string kErase = "\b \b";

std::string repeat(const std::string& s, int n) {
  std::string all;
  for (int i = 0; i < n; ++i)
    all += s;
  return all;
}

struct Case {
  const char* name;
  std::vector<std::string> lines;
  Typed expected;
};

const Case kCases[] = {
    {"a typed line gets its line end", {"123\r"}, {"123\r\n", "123\r\n"}},
    {"Enter alone delivers the line end only", {"\r"}, {"\r\n", "\r\n"}},
    {"recall does nothing on the first line", {"\x06\x04\r"}, {"\r\n", "\r\n"}},
    {"Ctrl-F re-types the previous line without its line end",
     {"123\r", "\x06\r"},
     {"123\r\n", "123\r\n"}},
    {"a typed character, then the rest recalled", {"123\r", "9\x06\r"}, {"923\r\n", "923\r\n"}},
    {"Ctrl-D recalls one character typed and erased",
     {"456\b\b\x04"},
     {"45", "456" + kErase + kErase + "5"}},
    {"Ctrl-S is Backspace", {"ab\x13"}, {"a", "ab" + kErase}},
    {"Esc and Ctrl-A erase the whole line",
     {"abc\x1b"
      "de\x01"
      "f\r"},
     {"f\r\n", "abc" + repeat(kErase, 3) + "de" + repeat(kErase, 2) + "f\r\n"}},
    {"erasing an empty line echoes nothing", {"\b\x13\x1b\x01"}, {"", ""}},
    {"codes below 32 without a use are ignored",
     {std::string("\t\x03\x1a\n\x02\x1f\x00", 7)},
     {"", ""}},
    {"127 and 255 are characters", {"\x7f\xff\r"}, {"\x7f\xff\r\n", "\x7f\xff\r\n"}},
    {"recall stops at the previous line's carriage return",
     {"12345\r", "ab\r", "\x06"},
     {"ab", "ab"}},
    {"recall reaches what was typed and erased on this line",
     {"12\r", "abcd\x1b\x06"},
     {"abcd", "abcd" + repeat(kErase, 4) + "abcd"}},
    {"recall goes no further than the line went",
     {"abcdefgh\r", "xy\r", "1234567\x01\x06"},
     {"1234567", "1234567" + repeat(kErase, 7) + "1234567"}},
    {"Ctrl-D repeated stops at the same place as Ctrl-F",
     {"123\r", "\x04\x04\x04\x04\x04"},
     {"123", "123"}},
};

TEST(LineEditor, KeysToLineAndEcho) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Typed got = type_lines(c.lines);
    EXPECT_EQ(got.line, c.expected.line);
    EXPECT_EQ(got.echo, c.expected.echo);
  }
}

TEST(LineEditor, FullLineTakesNoMoreCharactersButStillEdits) {
  const std::string full(126, 'a');
  // The 127th key is neither stored nor echoed.
  Typed got = type_lines({full + "b\r"});
  EXPECT_EQ(got.line, full + "\r\n");
  EXPECT_EQ(got.echo, full + "\r\n");
  // Backspace makes room again; Esc still empties the line.
  got = type_lines({full + "\bcd\r"});
  EXPECT_EQ(got.line, std::string(125, 'a') + "c\r\n");
  got = type_lines({full + "\x1b"
                           "z\r"});
  EXPECT_EQ(got.line, "z\r\n");
  // A full previous line is recalled whole, its line end stopping the recall.
  got = type_lines({full + "\r", "\x06\r"});
  EXPECT_EQ(got.line, full + "\r\n");
}

TEST(LineEditor, ReadersTakeTheLineCharacterByCharacter) {
  LineEditor editor;
  EXPECT_TRUE(editor.line_used_up());
  editor.begin_line();
  Echo echo;
  for (const char key : std::string("7\r"))
    editor.apply(key_of(static_cast<unsigned char>(key)), echo);
  std::string taken;
  while (!editor.line_used_up()) {
    taken += static_cast<char>(editor.peek());
    editor.take();
  }
  EXPECT_EQ(taken, "7\r\n");
  editor.take();  // past the end: stays used up
  EXPECT_TRUE(editor.line_used_up());
}

}  // namespace
}  // namespace kestrum::console
