// The run-time error line: "Runtime error NNN at XXXX:XXXX." and a line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/channels.h"
#include "runtime/error.h"

namespace kestrum::runtime {

inline constexpr std::string_view kErrorLinePrefix = "Runtime error ";
inline constexpr std::string_view kErrorLineAt = " at ";
inline constexpr std::size_t kCodeDigits = 3;
inline constexpr std::size_t kGroupDigits = 4;
// "Runtime error NNN at XXXX:XXXX.", 31 characters before the line end.
inline constexpr std::size_t kErrorLineLength = kErrorLinePrefix.size() + kCodeDigits +
                                                kErrorLineAt.size() + kGroupDigits + 1 +
                                                kGroupDigits + 1;
inline constexpr std::size_t kErrorLineCapacity = kErrorLineLength + kLineEnd.size();

struct ErrorLine {
  char bytes[kErrorLineCapacity];
  std::size_t length;
  constexpr std::string_view view() const { return {bytes, length}; }
};

// Only the code's low 8 bits are shown, as the exit status carries no more. `line_end` is
// kLineEnd or kPlainLineEnd.
ErrorLine format_error_line(std::uint16_t code, Location where, std::string_view line_end);

}  // namespace kestrum::runtime
