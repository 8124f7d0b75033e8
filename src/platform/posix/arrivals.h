// The signals that have come and not yet been taken: noted in signal context, each note waking
// the wait in progress, and taken all at once.
#pragma once

#include "platform/signals.h"

namespace kestrum::platform::detail {

/// Notes `signal` among the arrived ones and wakes a wait. Async-signal-safe.
void note(Signal signal);
/// The signals noted since the last call. Async-signal-safe.
SignalSet take_noted();

}  // namespace kestrum::platform::detail
