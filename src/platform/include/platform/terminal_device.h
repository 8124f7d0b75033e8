// The terminal device that start() opened: what it can do, its size, and the run's settings
// applied to it and given back. The console serves every terminal with one class that follows
// these capabilities; no platform is named above this module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/signals.h"

namespace kestrum::platform {

/// What the terminal can do. Without a terminal (present false) the keys come from standard
/// input and the screen goes to standard output as a plain stream, and the rest is empty.
struct TerminalCapabilities {
  /// There is a terminal: the keys come from it and the screen is shown on it.
  bool present = false;
  /// The signals that the terminal's own keys raise for the run: the interrupt key (the break
  /// key, as a signal or a notification rather than a key code; with it enter_raw_mode() is
  /// given the key), the suspend and the quit key. A break key that raises no signal comes as
  /// code 3 among the keys.
  SignalSet key_signals = 0;
  /// The run can be stopped and continued (the stop signals, the continue): while it is stopped
  /// the terminal has its own settings, and resume_raw_mode() takes it back.
  bool job_control = false;
  /// The terminal answers the cursor query (ESC [ 6 n) among the keys, with ESC [ row ; column R:
  /// a terminal does, or the platform does for it.
  bool answers_cursor_query = false;
  /// The byte its erase key sends, from the settings the run found; nullopt where they name none.
  std::optional<unsigned char> erase_key;
  /// The run's settings turn each line feed written into a carriage return and a line feed, as
  /// the terminal's own did, so that other writers' lines start at the start of a row: the
  /// console then sends its own line end as the line feed alone.
  bool line_feed_returns = false;
};

/// The capabilities of the terminal now; the erase key is that of the settings found when the
/// run took the terminal (after enter_raw_mode()).
TerminalCapabilities terminal_capabilities();

/// Whether standard output was a terminal when start() looked. Async-signal-safe.
bool standard_output_is_terminal();

/// With no terminal for the console, where standard output is the controlling terminal: whether
/// the last interrupt key's signal came from that terminal's own interrupt character, which its
/// settings echo (as ^C) there.
bool interrupt_key_echoed_on_output();

/// The window's size as the terminal reports it now; 0 where it reports none.
struct TerminalSize {
  std::uint16_t rows;
  std::uint16_t columns;
};
TerminalSize terminal_size();

/// The bytes waiting when the run's settings come into force: first `earlier` ones, typed under
/// them before a stop, then `normal` ones, typed under the found settings (before the start, or
/// while the run was stopped).
struct TypedAhead {
  std::size_t earlier;
  std::size_t normal;
};

/// The run's settings, made from those the terminal has: keys arrive one at a time with no echo
/// and no translation, written bytes go out as they are but for a line feed (line_feed_returns),
/// and `interrupt_key` alone (if any) raises the interrupt signal, without flushing written output;
/// with `job_control_keys` the terminal's own suspend and quit characters stay in force (a terminal
/// that is always so ignores both). Where there is job control the run first waits, stopped, until
/// its process group is the terminal's foreground one, and the settings it puts back are those the
/// terminal has then. From now on a signal that ends the process by default puts the found settings
/// back first; a stop gives them back while stopped. The result tells what was waiting (nothing
/// where an end was asked for meanwhile).
TypedAhead enter_raw_mode(std::optional<unsigned char> interrupt_key, bool job_control_keys);

/// After a continue: the run's settings again, once the terminal is the run's (waiting for that
/// as enter_raw_mode() does), and what was waiting then.
TypedAhead resume_raw_mode();

/// Throws away input typed ahead and not yet read.
void discard_typed_input();

}  // namespace kestrum::platform
