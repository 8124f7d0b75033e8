// The process's standard output and error written directly: the console's plain stream and
// transcript during the run, the answers to the command line before start-up, and the line that
// names a failed read or write.
#pragma once

#include <string_view>

#include "platform/streams.h"

namespace kestrum::runtime {

/// Writes all of `text` to standard output; a write that fails is named in one line on standard
/// error. What became of the write.
platform::WriteResult write_standard_output(std::string_view text);

/// The answer to the command line, before start-up: a reader that has gone, or a file at its
/// size limit, fails the write rather than ending the process. True when all of `text` went out;
/// otherwise the failure is named on standard error.
[[nodiscard]] bool answer_on_standard_output(std::string_view text);
/// The same on standard error, whether it gets out or not.
void write_standard_error(std::string_view text);

/// One line on standard error, in one write, that names a failed write to `stream`: "kestrum:
/// cannot write to standard output: No space left on device", "kestrum: cannot write to the
/// terminal: Bad file descriptor". Nothing where `error` is 0.
void name_write_failure(platform::Stream stream, int error);
/// The same for a failed read: "kestrum: cannot read standard input: Is a directory", "kestrum:
/// cannot read the terminal: Invalid argument".
void name_read_failure(platform::Stream stream, int error);

}  // namespace kestrum::runtime
