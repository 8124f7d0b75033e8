// The signal dispositions: taken over one by one as the modules ask, each recorded as it is
// replaced, so that a signal ignored at start stays ignored and one that ends the process meets
// its own disposition again. One dispatcher serves them all, in signal context.
#pragma once

#include "platform/signals.h"

namespace kestrum::platform::detail {

/// Takes `signal` over, with `handler` where it is given and with `reaction` otherwise, as
/// catch_signal() says.
bool take_over_signal(Signal signal, Reaction reaction, Handler handler);

/// The system's number of a signal.
int number_of(Signal signal);

/// Ends the process by signal `number`: the terminal's settings put back, the disposition found
/// at start back in force, then the signal raised again. Async-signal-safe.
void end_by(int number);
/// Who raised the last `signal` that came, caught; kOtherProcess where none has.
/// Async-signal-safe.
Origin last_origin(Signal signal);

/// Unblocks the signals caught since the last call (once their handlers are in place), with one
/// call; for the first wait after them. Async-signal-safe.
void unblock_caught_signals();

/// Takes over every signal whose default ends the process and that nothing has caught, to put
/// the terminal's settings back before the process ends by it.
void guard_terminal_against_fatal_signals();

}  // namespace kestrum::platform::detail
