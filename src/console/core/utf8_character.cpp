/*
 * Gathers a code point from the lead's low bits and six bits of each continuation byte. A
 * successful start comes first, then add until it returns true, and only then is code meaningful.
 */
#include "console/core/utf8_character.h"

#include "console/core/cp437.h"

namespace kestrum::console {

bool Utf8Character::start(unsigned char lead) {
  // 0xC0 and 0xC1 are left out, as they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    code_point_ = static_cast<char32_t>(lead & 0x1F);
    continuations_left_ = 1;
    smallest_ = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    code_point_ = static_cast<char32_t>(lead & 0x0F);
    continuations_left_ = 2;
    smallest_ = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    code_point_ = static_cast<char32_t>(lead & 0x07);
    continuations_left_ = 3;
    smallest_ = 0x10000;
  } else {
    continuations_left_ = 0;
    return false;
  }
  return true;
}

bool Utf8Character::add(unsigned char continuation) {
  // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
  code_point_ = (code_point_ << 6) | static_cast<char32_t>(continuation & 0x3F);
  return --continuations_left_ == 0;
}

std::optional<unsigned char> Utf8Character::code() const {
  return code_point_ >= smallest_ ? cp437::code_for(code_point_) : std::nullopt;
}

}  // namespace kestrum::console
