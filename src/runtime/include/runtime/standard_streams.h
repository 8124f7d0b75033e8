// The process's standard output and error written directly, outside the dialogue: the answers
// to the command line, before start-up. A reader that has gone fails the write; it does not end
// the process.
#pragma once

#include <string_view>

namespace kestrum::runtime {

/// True when all of `text` went out; otherwise the failure is named on standard error.
[[nodiscard]] bool write_standard_output(std::string_view text);
/// Whether it gets out or not.
void write_standard_error(std::string_view text);

}  // namespace kestrum::runtime
