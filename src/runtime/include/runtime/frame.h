// The frame around the program: the start-up before its first step and the halt that ends it.
#pragma once

#include <cstdint>

namespace kestrum::runtime {

// The exit statuses of the ends that are no run-time error. Four meanings share 255, so that a
// script tells the normal end from every other by the status alone.
inline constexpr std::uint8_t kExitNormal = 0;
inline constexpr std::uint8_t kExitBreakKey = 255;      // Ctrl-C
inline constexpr std::uint8_t kExitInterrupted = 255;   // SIGTERM, SIGHUP or SIGQUIT
inline constexpr std::uint8_t kExitInputEnded = 255;    // a hang-up, or the end of the input
inline constexpr std::uint8_t kExitOutputFailed = 255;  // a write that failed for good

/// Opens closed descriptors 0-2 on /dev/null, opens the terminal and records its settings, and
/// takes over the divide fault, the broken pipe and the interrupt requests. Until the console
/// binds itself, the standard channels are the process's descriptors 0 and 1.
void start();

/// Enters the termination path with `status` and no error line; never returns.
[[noreturn]] void halt(std::uint8_t status);

}  // namespace kestrum::runtime
