#include "error_line.h"

#include <gtest/gtest.h>

namespace kestrum::runtime {
namespace {

TEST(ErrorLine, HasThePiecesInOrderAndALineEnd) {
  struct Case {
    std::uint16_t code;
    Location where;
    std::string_view line_end;
    std::string_view expected;
  };
  const Case cases[] = {
      {106, {0x1A2B, 0x00C4}, kLineEnd, "Runtime error 106 at 1A2B:00C4.\r\n"},
      {200, {0xFFFF, 0x0000}, kLineEnd, "Runtime error 200 at FFFF:0000.\r\n"},
      // Three digits always, and only the low 8 bits.
      {5, {0x00AB, 0xCDEF}, kLineEnd, "Runtime error 005 at 00AB:CDEF.\r\n"},
      {0x1FF, {0, 1}, kLineEnd, "Runtime error 255 at 0000:0001.\r\n"},
      // In a file or a pipe: the same 31 characters and a line feed.
      {106, {0x1A2B, 0x00C4}, kPlainLineEnd, "Runtime error 106 at 1A2B:00C4.\n"},
  };
  for (const Case& c : cases) {
    const ErrorLine line = format_error_line(c.code, c.where, c.line_end);
    EXPECT_EQ(line.view(), c.expected);
    EXPECT_EQ(line.view().size(), kErrorLineLength + c.line_end.size());
  }
}

}  // namespace
}  // namespace kestrum::runtime
