// One UTF-8 character taken a byte at a time, for the key decoder and the stream framing: a lead
// byte says how many continuation bytes follow and the least code point they may encode (so no
// overlong form passes), and the completed character becomes its code page 437 code, if any.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrum::console {

class Utf8Character {
 public:
  static constexpr bool is_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

  /// Starts a character with a byte of 0x80 or above: false for one that starts none (a stray
  /// continuation byte, or a byte no UTF-8 text holds).
  bool start(unsigned char lead);
  /// Takes a continuation byte of the character in progress: true once it completes it.
  bool add(unsigned char continuation);
  /// The completed character's console code: none for an overlong form or a character that
  /// code page 437 lacks.
  std::optional<unsigned char> code() const;
  /// True while continuation bytes are still due.
  bool pending() const { return continuations_left_ > 0; }
  /// Forgets a character in progress.
  void reset() { continuations_left_ = 0; }

 private:
  char32_t code_point_ = 0;
  char32_t smallest_ = 0;
  std::uint8_t continuations_left_ = 0;
};

}  // namespace kestrum::console
