// The scientific form: sign place, d1, ".", d2..dn, "E", the exponent's sign and two digits.
#include <cstdint>

#include "characters.h"
#include "field.h"
#include "numtext/numtext.h"
#include "twelve_digit_form.h"

namespace kestrum::numtext {
namespace {

constexpr int kMinDigits = 2;
constexpr int kMaxDigits = 11;
// The characters besides the digits: sign place, point, "E", exponent sign, two digits.
constexpr int kFormOverhead = 6;
constexpr char kBlank = ' ';
constexpr char kPoint = '.';
constexpr char kExponentLetter = 'E';
constexpr std::uint8_t kRoundUpDigit = 5;
constexpr std::uint8_t kHighestDigit = 9;

int clamp_digits(int digits) {
  return digits < kMinDigits ? kMinDigits : digits > kMaxDigits ? kMaxDigits : digits;
}

// Keeps the first `count` digits, rounded on the next one; a carry out of d1 gives 1 0...0 and
// raises the exponent.
void round_to(TwelveDigitForm& form, int count) {
  const auto kept = static_cast<std::size_t>(count);
  if (form.digits[kept] < kRoundUpDigit) return;
  std::size_t i = kept;
  while (i > 0 && form.digits[i - 1] == kHighestDigit)
    form.digits[--i] = 0;
  if (i > 0) {
    ++form.digits[i - 1];
  } else {
    form.digits[0] = 1;
    ++form.exponent;
  }
}

}  // namespace

NumberText real_to_text(real::Real value, int digits) {
  const int count = clamp_digits(digits);
  TwelveDigitForm form = twelve_digit_form(value);
  round_to(form, count);

  NumberText text{};
  auto put = [&text](char c) { text.chars[text.length++] = c; };
  put(form.negative ? kMinus : kBlank);
  put(digit_char(form.digits[0]));
  put(kPoint);
  for (int i = 1; i < count; ++i) {
    put(digit_char(form.digits[static_cast<std::size_t>(i)]));
  }
  put(kExponentLetter);
  put(form.exponent < 0 ? kMinus : kPlus);
  const auto magnitude = static_cast<unsigned>(form.exponent < 0 ? -form.exponent : form.exponent);
  put(digit_char(magnitude / kDecimalBase));
  put(digit_char(magnitude % kDecimalBase));
  return text;
}

void write_real(real::Real value, int width) {
  const NumberText text = real_to_text(value, width - kFormOverhead);
  write_in_field(text.view(), width);
}

}  // namespace kestrum::numtext
