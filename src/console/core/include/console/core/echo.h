// What one key echoes, and the line length that bounds it: all that the terminal's byte buffer
// needs to know of the line editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrum::console {

/// The most characters a typed line holds, its line end not counted.
inline constexpr std::uint8_t kMaxLineChars = 126;

/// One step of an echo. The erasing of a character is a step of its own, not the backspace
/// code, so that the screen can take it back across a wrap, which a backspace never crosses.
struct EchoStep {
  enum class Kind : std::uint8_t {
    kCharacter,  // `code` shown as its glyph, control codes included
    kErase,      // the character before the cursor taken off the screen
    kLineEnd,    // carriage return and line feed
  };
  Kind kind;
  unsigned char code = 0;
  friend constexpr bool operator==(EchoStep, EchoStep) = default;
};

/// The steps that one key echoes, in order. The longest echo is the erasing of a full line.
class Echo {
 public:
  static constexpr std::size_t kCapacity = kMaxLineChars + 2;

  void add_character(unsigned char code) { add({EchoStep::Kind::kCharacter, code}); }
  void add_erase() { add({EchoStep::Kind::kErase}); }
  void add_line_end() { add({EchoStep::Kind::kLineEnd}); }
  void clear() { count_ = 0; }
  std::span<const EchoStep> steps() const { return {steps_, count_}; }

 private:
  void add(EchoStep step) {
    if (count_ < kCapacity) steps_[count_++] = step;
  }

  EchoStep steps_[kCapacity] = {};
  std::size_t count_ = 0;
};

}  // namespace kestrum::console
