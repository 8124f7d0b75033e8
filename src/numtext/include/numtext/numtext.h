// Number text: reading typed answers as whole numbers, printing whole numbers and reals.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "real/real.h"

namespace kestrum::numtext {

// A number's printed form, built in place: nothing is allocated.
struct NumberText {
  static constexpr std::size_t kCapacity = 24;
  char chars[kCapacity];
  std::uint8_t length;
  constexpr std::string_view view() const { return {chars, length}; }
};

// A token in the answer syntax: an optional sign, then decimal digits or "$" and hexadecimal
// digits, the whole token used; nullopt when invalid or out of the 32-bit range.
std::optional<std::int32_t> text_to_whole(std::string_view token);

// Reads one answer from standard input: skips codes 0-32 but 26, collects a token of at most 32
// characters and converts it. An invalid token sets the pending input/output result to 106 and
// gives 0. While a result is pending nothing is read and the value is 0.
std::int32_t read_whole_number();
// As read_whole_number(), telling apart an answer that was not there at all: nullopt where the
// input ended, or a code 26 came, before any token (and while a result is pending).
std::optional<std::int32_t> read_whole_number_if_any();

// As read_whole_number(), for the program's 16-bit whole numbers: an accepted value outside
// -32768..32767 is refused like an invalid token (result 106, value 0), and so is an answer
// with no token at all (a code 26 before any), which is no number either.
std::int16_t read_answer();

NumberText whole_to_text(std::int32_t value);
// Blanks on the left up to width; a longer text is written whole.
void write_whole_number(std::int32_t value, int width);

// The scientific form with `digits` significant digits (2 to 11): sign place, d1, ".", the
// further digits, "E", the exponent's sign and two digits.
NumberText real_to_text(real::Real value, int digits);
// The scientific form with digit count width - 6, clamped to 2..11, blanks on the left.
void write_real(real::Real value, int width);

}  // namespace kestrum::numtext
