// What one key echoes, and the line length that bounds it: all that the terminal's byte buffer
// needs to know of the line editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrum::console {

/// The most characters a typed line holds, its line end not counted.
inline constexpr std::uint8_t kMaxLineChars = 126;

/// The console codes that one key echoes, in order. The longest echo is the erasing of a full
/// line: backspace, blank, backspace for each character.
class Echo {
 public:
  static constexpr std::size_t kCapacity = 3 * kMaxLineChars;

  void add(unsigned char code) {
    if (count_ < kCapacity) codes_[count_++] = code;
  }
  void clear() { count_ = 0; }
  std::string_view codes() const { return {reinterpret_cast<const char*>(codes_), count_}; }

 private:
  unsigned char codes_[kCapacity] = {};
  std::size_t count_ = 0;
};

}  // namespace kestrum::console
