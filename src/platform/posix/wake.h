// The wake pipe: a caught signal writes a byte, so that a wait polling its read end ends at
// once, even for a signal that arrived just before the wait began.
#pragma once

namespace kestrum::platform::detail {

/// The read end, opened at the first wait that needs it; -1 where it cannot be.
int wake_fd();
/// Async-signal-safe.
void wake();
void drain_wake();
/// Without a pipe: whether a wake has come since the last call (taken with it).
bool take_missed_wake();

}  // namespace kestrum::platform::detail
