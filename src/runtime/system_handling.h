// The operating system's handling that start-up records and takes over, and that the
// termination path puts back: signal dispositions and the terminal's settings.
#pragma once

namespace kestrum::runtime::detail {

/// Opens the terminal (the controlling one, or else standard input's) and records its settings.
void open_terminal();
/// Puts the recorded settings back; a later continue no longer brings the run's back.
/// Async-signal-safe.
void restore_terminal_settings();
/// While the run's settings are in force: applies them again (after a stop). Async-signal-safe.
void resume_run_settings();
/// Leaves the terminal as it was found while the process is stopped. Async-signal-safe.
void suspend_run_settings();

void open_wake_pipe();

/// A descriptor of ours moved off 0, 1 and 2 (which stay closed when /dev/null cannot fill them),
/// so that the dialogue never reads or writes it as a standard one. -1 stays -1.
int off_standard_descriptors(int fd);

/// Records the disposition of every signal up to SIGRTMAX as it takes over those the run needs.
void take_over_signals();
/// Puts back every recorded disposition, and blocks again what was blocked at start.
/// Async-signal-safe.
void restore_signal_handling();

/// The terminal's settings, then the signal dispositions. Async-signal-safe: used by the
/// fatal-signal handler (the termination path writes the error line between the two).
inline void restore_system_handling() {
  restore_terminal_settings();
  restore_signal_handling();
}

void close_channels();  // standard input first, then standard output

}  // namespace kestrum::runtime::detail
