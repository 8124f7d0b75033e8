// The terminal device's own state, for the platform's other parts.
#pragma once

#include "platform/terminal_device.h"

namespace kestrum::platform::detail {

/// Opens the terminal and records its settings.
void open_terminal();
/// -1 when there is none.
int terminal_fd();
/// The size a terminal descriptor reports; 0 where it reports none.
TerminalSize size_of(int fd);

/// The found settings put back; a later continue no longer brings the run's back.
/// Async-signal-safe.
void restore_terminal_settings();
/// While the process is stopped: the found settings. Async-signal-safe.
void suspend_run_settings();
/// After a stop: the run's settings again, where they are in force. Async-signal-safe.
void resume_run_settings();

}  // namespace kestrum::platform::detail
