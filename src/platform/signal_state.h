// What the platform's waits and terminal need of the signal dispositions.
#pragma once

namespace kestrum::platform::detail {

/// Unblocks the signals caught since the last call (once their handlers are in place), with one
/// call; for the first wait after them. Async-signal-safe.
void unblock_caught_signals();

/// Takes over every signal whose default ends the process and that nothing has caught, to put
/// the terminal's settings back before the process ends by it.
void guard_terminal_against_fatal_signals();

}  // namespace kestrum::platform::detail
