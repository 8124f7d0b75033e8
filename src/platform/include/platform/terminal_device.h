// The terminal device that start() opened: its kind, size and erase character, and the run's
// settings applied to it and given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestrum::platform {

enum class TerminalKind : std::uint8_t {
  kNone,           // neither a controlling terminal nor a terminal as standard input
  kControlling,    // the controlling terminal: its keys raise signals
  kStandardInput,  // only standard input's: no signal comes from its keys
  kPage,           // the terminal emulator of a web page: always raw, the break key a signal
};

TerminalKind terminal_kind();

/// Whether standard output was a terminal when start() looked. Async-signal-safe.
bool standard_output_is_terminal();

/// The window's size as the terminal reports it now; 0 where it reports none.
struct TerminalSize {
  std::uint16_t rows;
  std::uint16_t columns;
};
TerminalSize terminal_size();

/// The erase character of the settings found at start; nullopt where they name none.
std::optional<unsigned char> recorded_erase_character();

/// The bytes waiting when the run's settings come into force: first `earlier` ones, typed under
/// them before a stop, then `normal` ones, typed under the found settings (before the start, or
/// while the run was stopped).
struct TypedAhead {
  std::size_t earlier;
  std::size_t normal;
};

/// The run's settings, made from those the terminal has: keys arrive one at a time with no echo
/// and no translation, written bytes go out as they are, and `interrupt_key` alone (if any)
/// raises the interrupt signal, without flushing written output; with `job_control_keys` the
/// terminal's own suspend and quit characters stay in force. First the run waits, stopped,
/// until its process group is the terminal's foreground one, and the settings it puts back are
/// those the terminal has then. From now on a signal that ends the process by default puts the
/// found settings back first; a stop gives them back while stopped. The result tells what was
/// waiting (nothing where an end was asked for meanwhile).
TypedAhead enter_raw_mode(std::optional<unsigned char> interrupt_key, bool job_control_keys);

/// After a continue: the run's settings again, once the terminal is the run's (waiting for that
/// as enter_raw_mode() does), and what was waiting then.
TypedAhead resume_raw_mode();

/// Throws away input typed ahead and not yet read.
void discard_typed_input();

}  // namespace kestrum::platform
