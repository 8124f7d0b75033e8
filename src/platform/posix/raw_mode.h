// The run's terminal settings, made from the settings the terminal had.
#pragma once

#include <termios.h>

#include <optional>

namespace kestrum::platform::detail {

/// Keys arrive one at a time with no echo and no translation; the flow-control and literal-next
/// keys arrive as key codes, `interrupt_key` alone (if any) still raises the interrupt signal,
/// without flushing written output, and the suspend and quit characters found stay in force
/// with `job_control_keys` (as key codes without).
termios raw_mode(const termios& found, std::optional<unsigned char> interrupt_key,
                 bool job_control_keys);

}  // namespace kestrum::platform::detail
