// The frame around the program: the start-up before its first step and the halt that ends it.
#pragma once

#include <cstdint>

namespace kestrum::runtime {

inline constexpr std::uint8_t kExitNormal = 0;
inline constexpr std::uint8_t kExitBreak = 255;  // the break key, an interrupt request, lost input

/// Opens closed descriptors 0-2 on /dev/null, records the signal dispositions and the terminal's
/// settings, and takes over the divide fault and the interrupt requests. Until the console binds
/// itself, the standard channels are the process's descriptors 0 and 1.
void start();

/// Enters the termination path with `status` and no error line; never returns.
[[noreturn]] void halt(std::uint8_t status);

}  // namespace kestrum::runtime
