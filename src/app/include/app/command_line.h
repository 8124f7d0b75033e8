// The command line, answered before start-up so that no answer touches the terminal: with no
// argument the dialogue runs; --help and --version are answered on standard output; anything
// else is a usage error, reported in one line on standard error.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrum::app {

inline constexpr std::uint8_t kExitUsage = 2;  // an argument the program does not take

// The exit status when the arguments have been answered; std::nullopt when there are none and
// the dialogue is to run.
std::optional<std::uint8_t> answer_command_line(int argc, const char* const* argv);

}  // namespace kestrum::app
