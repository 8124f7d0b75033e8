// The operating system's handling that start-up records and takes over, and that the
// termination path puts back: signal dispositions and the terminal's settings.
#pragma once

namespace kestrum::runtime::detail {

void open_missing_standard_descriptors();
void record_system_handling();
void take_over_signals();
// Async-signal-safe: used by the termination path and by the fatal-signal handler.
void restore_system_handling();

void close_channels();  // standard input first, then standard output

}  // namespace kestrum::runtime::detail
