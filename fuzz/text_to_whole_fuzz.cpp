// text_to_whole against a separate model of the answer grammar: the model strips the sign and
// the leading zeros, checks the characters and the digit count, and converts in 64 bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "numtext/numtext.h"

namespace {

bool all_of(std::string_view text, bool (*accept)(char)) {
  for (const char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

bool is_decimal(char c) {
  return c >= '0' && c <= '9';
}
bool is_hexadecimal(char c) {
  return is_decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Keeps the last digit, so "000" becomes "0" and is not mistaken for a missing number; an empty
// text stays empty.
std::string_view without_leading_zeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0')
    digits.remove_prefix(1);
  return digits;
}

// The characters must already be checked. At most 8 hexadecimal or 10 decimal digits come in, so
// the 64-bit value cannot overflow.
std::int64_t model_value(std::string_view digits, int base) {
  std::int64_t value = 0;
  for (const char c : digits) {
    // Setting bit 0x20 turns a capital into its small letter: 'F' is 0x46, becomes 0x66, and 'f' -
    // 'a' + 10 is 15.
    const int digit = is_decimal(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * base + digit;
  }
  return value;
}

std::optional<std::int32_t> model(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  if (!token.empty() && token[0] == '$') {
    const std::string_view digits = without_leading_zeros(token.substr(1));
    if (digits.empty() || digits.size() > 8 || !all_of(digits, is_hexadecimal)) return {};
    std::int64_t value = model_value(digits, 16);  // below 2^32
    // Hexadecimal wraps in 32 bits instead of being range-checked: "-$1" gives 2^32 - 1, which the
    // last step folds to -1. "-$0" gives 2^32, which the remainder brings back to 0.
    if (negative) value = (std::int64_t{1} << 32) - value;
    value %= std::int64_t{1} << 32;
    if (value >= std::int64_t{1} << 31) value -= std::int64_t{1} << 32;
    return static_cast<std::int32_t>(value);
  }
  const std::string_view digits = without_leading_zeros(token);
  if (digits.empty() || digits.size() > 10 || !all_of(digits, is_decimal)) return {};
  // Negating in 64 bits before the range check lets "-2147483648" through while "2147483648" is
  // refused.
  const std::int64_t value = negative ? -model_value(digits, 10) : model_value(digits, 10);
  if (value < INT32_MIN || value > INT32_MAX) return {};
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Tokens are at most 32 characters; longer inputs still exercise the grammar.
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  if (kestrum::numtext::text_to_whole(token) != model(token)) std::abort();
  return 0;
}
