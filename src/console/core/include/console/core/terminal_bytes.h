// A fixed buffer of bytes bound for the terminal: what one flush, one echo or the break message
// becomes once its console codes are translated. Sent with one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/core/cp437.h"
#include "console/core/echo.h"

namespace kestrum::console {

/// The most bytes one console code can turn into: its glyph, then the line end of a wrap.
inline constexpr std::size_t kMaxBytesPerCode = cp437::kMaxGlyphBytes + 2;
/// The most bytes one echo step can turn into: the erasing of a character at the end of the row
/// above, three control sequences (up, right by up to 254 columns, erase to the row's end).
inline constexpr std::size_t kMaxBytesPerEchoStep = 12;

class TerminalBytes {
 public:
  /// The longest run sent at once is an echo, a full line erased across its rows; a flush of
  /// 128 codes or a message is shorter.
  static constexpr std::size_t kCapacity = Echo::kCapacity * kMaxBytesPerEchoStep;

  void append(std::string_view bytes) {
    for (const char c : bytes)
      append(c);
  }
  void append(char c) {
    if (length_ < kCapacity) bytes_[length_++] = c;
  }
  void clear() { length_ = 0; }
  std::string_view view() const { return {bytes_, length_}; }

 private:
  char bytes_[kCapacity] = {};
  std::size_t length_ = 0;
};

}  // namespace kestrum::console
