// The real-time signals that the C library keeps to itself (from the kernel's first one up to
// SIGRTMIN): its sigaction refuses them, so the platform installs its handler for them through
// the kernel's own call. Sound here because the program has one thread and never changes its
// user id, the two uses the C library reserves them for.
#pragma once

#include <signal.h>

namespace kestrum::platform::detail {

/// True for a signal in the C library's reserved range.
bool is_library_signal(int number);

/// Installs `handler` (with siginfo, nothing else blocked, no restart) where the signal's
/// disposition is its default; false otherwise, or where this architecture has no such path.
bool install_library_signal(int number, void (*handler)(int, siginfo_t*, void*));

/// Puts back the disposition found, then raises the signal again, to be delivered once the
/// handler returns. Async-signal-safe.
void end_by_library_signal(int number);

/// Sends `number` to this thread through the kernel, without the C library's raise(), which
/// blocks every signal around its call (a continue that came meanwhile would stay pending, for
/// a stop sent to discard it) and refuses the library's own signals. Async-signal-safe.
void send_to_this_thread(int number);

}  // namespace kestrum::platform::detail
