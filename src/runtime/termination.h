// The ends of the run that the run time's own parts reach.
#pragma once

#include "runtime/channels.h"
#include "runtime/error.h"

namespace kestrum::runtime::detail {

/// Closes standard output: what closing it saw.
Closing close_output_channel();

/// The end of a run-time error raised in signal context: the terminal's settings back, the error
/// line, the exit. Async-signal-safe; the console's buffer, empty while the program computes, is
/// not touched.
[[noreturn]] void end_from_signal_context(Error code, Location where);

}  // namespace kestrum::runtime::detail
