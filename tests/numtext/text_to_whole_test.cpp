// The answer grammar, token by token.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "numtext/numtext.h"

namespace kestrum::numtext {
namespace {

struct ValidCase {
  const char* token;
  std::int32_t value;
};

TEST(TextToWhole, ConvertsValidTokens) {
  const ValidCase cases[] = {
      {"12", 12},
      {"-7", -7},
      {"+5", 5},
      {"0", 0},
      {"-0", 0},
      {"+0", 0},
      {"007", 7},
      {"0000000000000000000000000000001", 1},  // leading zeros do not count toward the range
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"+2147483647", 2147483647},
      {"$ff", 255},
      {"$FF", 255},
      {"$aBc", 0xABC},
      {"$FFFF", 65535},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$000000000000FFFFFFFF", -1},  // leading zeros shift out no set bit
      {"$0", 0},
      {"-$10", -16},
      {"+$10", 16},
      {"-$80000000", INT32_MIN},  // negation modulo 2^32
      {"-$FFFFFFFF", 1},
      {"-$0", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_to_whole(c.token), std::optional<std::int32_t>(c.value)) << c.token;
  }
}

TEST(TextToWhole, RefusesInvalidTokens) {
  const char* const cases[] = {
      "",
      "12abc",
      "3.5",
      "1,5",
      "1e3",
      "0x10",
      "5-",
      "++5",
      "+-5",
      "-+5",
      "abc",
      "-",
      "+",
      "$",
      "-$",
      "+$",
      "$$1",
      "$g",
      "$1g",
      "$-5",
      "$+5",
      "1$",
      "$100000000",
      "$1FFFFFFFF",
      "2147483648",
      "-2147483649",
      "4294967296",
      "99999999999999999999",
      "00000000002147483648",
      " 5",
      "5 ",
      "1_000",
      "\xb5\x35",  // a byte above 127, then 5
  };
  for (const char* token : cases) {
    EXPECT_EQ(text_to_whole(token), std::nullopt) << '"' << token << '"';
  }
}

// The token is a view, not a C string: a zero byte inside it is an invalid character.
TEST(TextToWhole, UsesTheWholeViewIncludingZeroBytes) {
  EXPECT_EQ(text_to_whole(std::string("12\0", 3)), std::nullopt);
  EXPECT_EQ(text_to_whole(std::string_view("123", 2)), std::optional<std::int32_t>(12));
}

}  // namespace
}  // namespace kestrum::numtext
