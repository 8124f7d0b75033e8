// The characters that number texts are made of, shared by the readers and the printers.
#pragma once

namespace kestrum::numtext {

inline constexpr char kPlus = '+';
inline constexpr char kMinus = '-';
inline constexpr unsigned kDecimalBase = 10;

// The character of a decimal digit 0-9.
constexpr char digit_char(unsigned digit) {
  return static_cast<char>('0' + digit);
}

}  // namespace kestrum::numtext
