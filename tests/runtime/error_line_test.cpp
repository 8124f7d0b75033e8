#include "error_line.h"

#include <gtest/gtest.h>

namespace kestrum::runtime {
namespace {

TEST(ErrorLine, HasThePiecesInOrderAndALineEnd) {
  struct Case {
    std::uint16_t code;
    Location where;
    std::string_view expected;
  };
  const Case cases[] = {
      {106, {0x1A2B, 0x00C4}, "Runtime error 106 at 1A2B:00C4.\r\n"},
      {200, {0xFFFF, 0x0000}, "Runtime error 200 at FFFF:0000.\r\n"},
      {5, {0x00AB, 0xCDEF}, "Runtime error 005 at 00AB:CDEF.\r\n"},  // three digits always
      {0x1FF, {0, 1}, "Runtime error 255 at 0000:0001.\r\n"},        // the low 8 bits shown
  };
  for (const Case& c : cases) {
    const ErrorLine line = format_error_line(c.code, c.where);
    EXPECT_EQ(line.view(), c.expected);
    EXPECT_EQ(line.view().size(), kErrorLineLength + 2);
  }
}

}  // namespace
}  // namespace kestrum::runtime
