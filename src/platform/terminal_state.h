// The terminal device's own state, for the platform's other parts.
#pragma once

#include <cstddef>
#include <span>

#include "platform/terminal_device.h"

namespace kestrum::platform::detail {

/// Opens the terminal and records its settings.
void open_terminal();
/// -1 when there is none.
int terminal_fd();
/// The size a terminal descriptor reports; 0 where it reports none.
TerminalSize size_of(int fd);

/// The found settings put back, where the run's are in force and the run is in the terminal's
/// foreground; a later continue no longer brings the run's back. Async-signal-safe.
void restore_terminal_settings();
/// While the process is stopped: the found settings, on the same terms, the keys still unread
/// taken in first. Async-signal-safe.
void suspend_run_settings();
/// The keys taken in at a stop and not handed out yet, as many as fit into `into`; 0 where none
/// are left.
std::size_t hand_out_taken_in(std::span<unsigned char> into);

/// True where the run may touch the terminal: its process group is the terminal's foreground
/// one (always for a terminal that is not the controlling one, or none). Async-signal-safe.
bool terminal_in_foreground();
/// Waits, stopped, until terminal_in_foreground(); false where an end is asked for first, or no
/// one can bring the run back (the end is then asked for, as by a hang-up).
bool wait_for_foreground();

}  // namespace kestrum::platform::detail
