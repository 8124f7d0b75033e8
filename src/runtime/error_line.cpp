/*
 * Builds the error line in a fixed buffer returned by value, each helper handing on the position
 * where the next writes.
 */
#include "error_line.h"

namespace kestrum::runtime {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

char* put(char* out, std::string_view text) {
  for (const char c : text)
    *out++ = c;
  return out;
}

char* put_hex4(char* out, std::uint16_t group) {
  // Highest digit first, zeros kept: 0x01C4 gives 01C4.
  for (int shift = 12; shift >= 0; shift -= 4)
    *out++ = kHexDigits[(group >> shift) & 0xF];
  return out;
}

}  // namespace

ErrorLine format_error_line(std::uint16_t code, Location where, std::string_view line_end) {
  ErrorLine line{};
  // At most 255, so three digits suffice; 7 shows as 007.
  const unsigned shown = code & 0xFFu;
  char* out = put(line.bytes, kErrorLinePrefix);
  *out++ = static_cast<char>('0' + shown / 100);
  *out++ = static_cast<char>('0' + shown / 10 % 10);
  *out++ = static_cast<char>('0' + shown % 10);
  out = put(out, kErrorLineAt);
  out = put_hex4(out, where.unit);
  *out++ = ':';
  out = put_hex4(out, where.offset);
  *out++ = '.';
  // put checks no bounds, and the buffer has only two bytes left here.
  if (line_end.size() > kLineEnd.size()) line_end = kLineEnd;
  line.length = static_cast<std::size_t>(put(out, line_end) - line.bytes);
  return line;
}

}  // namespace kestrum::runtime
