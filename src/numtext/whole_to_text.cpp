// Whole numbers in decimal: a "-" for a negative value, no leading zeros, no "+".
#include <cstdint>

#include "characters.h"
#include "field.h"
#include "numtext/numtext.h"

namespace kestrum::numtext {
NumberText whole_to_text(std::int32_t value) {
  // The magnitude as unsigned, so that -2147483648 is handled like any other value.
  const auto bits = static_cast<std::uint32_t>(value);
  std::uint32_t magnitude = value < 0 ? 0u - bits : bits;

  char reversed[NumberText::kCapacity];
  std::uint8_t count = 0;
  do {
    reversed[count++] = digit_char(magnitude % kDecimalBase);
    magnitude /= kDecimalBase;
  } while (magnitude != 0);

  NumberText text{};
  if (value < 0) text.chars[text.length++] = kMinus;
  while (count > 0)
    text.chars[text.length++] = reversed[--count];
  return text;
}

void write_whole_number(std::int32_t value, int width) {
  write_in_field(whole_to_text(value).view(), width);
}

}  // namespace kestrum::numtext
