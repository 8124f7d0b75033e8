// The run's terminal settings, made from the settings the terminal had.
#pragma once

#include <termios.h>

#include <optional>

namespace kestrum::platform::detail {

/// Keys arrive one at a time with no echo and no translation; the flow-control, suspend, quit
/// and literal-next keys arrive as key codes, and `interrupt_key` alone (if any) still raises the
/// interrupt signal, without flushing written output.
termios raw_mode(const termios& found, std::optional<unsigned char> interrupt_key);

}  // namespace kestrum::platform::detail
