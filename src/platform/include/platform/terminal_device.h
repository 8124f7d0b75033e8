// The terminal device that start() opened: its kind, size and erase character, and the run's
// settings applied to it and given back.
#pragma once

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

/// The run's settings, made from those found: keys arrive one at a time with no echo and no
/// translation, written bytes go out as they are, and `interrupt_key` alone (if any) raises the
/// interrupt signal, without flushing written output. From now on a signal that ends the process
/// by default puts the found settings back first; a stop gives them back while stopped.
void enter_raw_mode(std::optional<unsigned char> interrupt_key);

/// Throws away input typed ahead and not yet read.
void discard_typed_input();

}  // namespace kestrum::platform
