// The terminal device itself: opened at start, its settings recorded, replaced by the run's raw
// mode, given back while the process is stopped and put back on every end. It knows nothing of
// signals: the waits for the foreground are job control's, above it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/terminal_device.h"

namespace kestrum::platform::detail {

/// Opens the terminal and records its settings; none when standard input is not a terminal.
void open_terminal();
/// -1 when there is none.
int terminal_fd();
/// True for the controlling terminal, whose keys raise signals for its foreground group.
bool terminal_is_controlling();
/// Whether standard output was a terminal when open_terminal() looked. Async-signal-safe.
bool output_is_terminal();
/// The size a terminal descriptor reports; 0 where it reports none.
TerminalSize size_of(int fd);
/// The erase character of the settings found; nullopt where they name none, or no terminal.
std::optional<unsigned char> found_erase_character();
/// True where the settings found turn a line feed written into a carriage return and a line
/// feed, which the run's settings keep.
bool found_line_feed_returns();

/// From now on the run's settings are these (see raw_mode()), until the end.
void keep_run_settings(std::optional<unsigned char> interrupt_key, bool job_control_keys);
/// True from keep_run_settings() until restore_terminal_settings().
bool run_settings_kept();
/// The run's settings in force now, the terminal being the run's (its foreground), and the bytes
/// that were waiting then; nothing counted where they were in force already. The found settings
/// are read first, the first time, for a run that started in the background.
TypedAhead apply_run_settings();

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

/// Throws away the input typed ahead, where the terminal is the run's.
void discard_terminal_input();

}  // namespace kestrum::platform::detail
