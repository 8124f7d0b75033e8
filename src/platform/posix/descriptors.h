// The process's descriptors as the platform keeps them: the standard ones filled where they are
// closed, the platform's own kept off them, and the mark of a call that may block, which an
// ending releases.
#pragma once

namespace kestrum::platform::detail {

/// Opens descriptors 0-2 that are closed on /dev/null (they stay closed where it cannot be).
void fill_standard_descriptors();
/// True for a standard descriptor that fill_standard_descriptors() found closed.
bool closed_at_start(int fd);

/// A descriptor of the platform's moved off 0, 1 and 2, so that nothing reads or writes it as a
/// standard one. -1 stays -1.
int off_standard_descriptors(int fd);

/// Marks a call on `fd` that may block, until end_blocking_call(): release_blocking_call() then
/// makes the descriptor non-blocking, so that the call returns at once. The flags are put back by
/// put_back_descriptor_flags(). (Two calls, not an object: a destructor around a system call
/// would bring in the exception run-time and its heap.)
void begin_blocking_call(int fd);
void end_blocking_call();

/// For an ending: the descriptor of a call in progress, if any, made non-blocking.
/// Async-signal-safe.
void release_blocking_call();
/// Puts back the flags that release_blocking_call() changed. Async-signal-safe.
void put_back_descriptor_flags();

}  // namespace kestrum::platform::detail
