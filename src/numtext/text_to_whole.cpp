// The answer grammar: an optional sign, then decimal digits or "$" and hexadecimal digits.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "characters.h"
#include "numtext/numtext.h"

namespace kestrum::numtext {
namespace {

constexpr char kHexMark = '$';
constexpr int kNotADigit = -1;
constexpr unsigned kHexDigitBits = 4;
// A value with any of these bits set would lose a bit on the next hexadecimal shift.
constexpr std::uint32_t kHexShiftOutMask = 0xF0000000u;
constexpr std::uint64_t kPositiveLimit = std::numeric_limits<std::int32_t>::max();
// The magnitude of the least 32-bit value, one more than the greatest.
constexpr std::uint64_t kNegativeLimit = kPositiveLimit + 1;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kNotADigit;
}

int decimal_digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : kNotADigit;
}

// The 32 bits as two's complement; a minus sign negates them modulo 2^32.
std::optional<std::int32_t> hexadecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = hex_digit(c);
    if (digit == kNotADigit || (value & kHexShiftOutMask) != 0) return std::nullopt;
    value = (value << kHexDigitBits) | static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> decimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  const std::uint64_t limit = negative ? kNegativeLimit : kPositiveLimit;
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    const int digit = decimal_digit(c);
    if (digit == kNotADigit) return std::nullopt;
    // Stopping as soon as the limit is passed keeps the sum far from 64-bit overflow.
    magnitude = magnitude * kDecimalBase + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return std::nullopt;
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace

std::optional<std::int32_t> text_to_whole(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == kPlus || token.front() == kMinus)) {
    negative = token.front() == kMinus;
    token.remove_prefix(1);
  }
  if (!token.empty() && token.front() == kHexMark) {
    return hexadecimal(token.substr(1), negative);
  }
  return decimal(token, negative);
}

}  // namespace kestrum::numtext
