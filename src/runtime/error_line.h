// The run-time error line: "Runtime error NNN at XXXX:XXXX." and a line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/runtime.h"

namespace kestrum::runtime {

inline constexpr std::string_view kErrorLinePrefix = "Runtime error ";
inline constexpr std::string_view kErrorLineAt = " at ";
inline constexpr std::size_t kErrorLineLength = 31;  // before the line end
inline constexpr std::size_t kErrorLineBytes = kErrorLineLength + 2;

struct ErrorLine {
  char bytes[kErrorLineBytes];
  constexpr std::string_view view() const { return {bytes, kErrorLineBytes}; }
};

// Only the code's low 8 bits are shown, as the exit status carries no more.
ErrorLine format_error_line(std::uint16_t code, Location where);

}  // namespace kestrum::runtime
